// Command frames from the core through the GUI's reactions: the GUI module
// runs offscreen against a core side that drops what it is sent, its boxes
// answer at once and the computer is never switched off. The first byte
// picks the boxes' answer, the rest is the frame. The window keeps its pages,
// busy modes and icon state from one input to the next: building it anew
// would cost about a second an input.
#include "app_core/Core.h"
#include "base/Command.h"
#include "core/CoreParts.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/kit/MessageBox.h"
#include "link/ConnectConfig.h"
#include "link/ConnectEmpty.h"
#include "platform/Power.h"

#include "GuiFuzzHost.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class DropAll : public I_RJConnectReceive {
public:
    void ConnectionReceive(const quint8*, quint32) override {}
    void ConnectionEvent(E_RJConnectState) override {}
};

class NoPower : public plat::Power {
public:
    bool PowerOff() override { return true; }
    bool Reboot() override { return true; }
};

// The modules as the entry point builds them in one process, in the host's
// folders, with the GUI's link end connected to the dropping core side.
struct Host : GuiFuzzHost {
    Host()
    {
        plat::SetPower(&power);
        core = std::make_unique<C_RJCore>(&app, std::make_unique<C_RJCoreParts>());
        gui = std::make_unique<C_RJBackGUI>(&app);
        C_RJLaunchEvent launch(C_RJLaunchEvent::IN_PROCESS);
        if (!gui->ModuleInit(&launch))
            std::abort();
        I_RJConnectConfig* guiConfig = C_RJBackGUI::GetConnectConfig();
        C_RJBackGUI::SetConnectConfig(&coreConfig);
        coreLink.Init(guiConfig);
        coreLink.Connect();
        gui->ModuleRun();
        QCoreApplication::processEvents();
    }

    NoPower power;
    DropAll coreSide;
    C_RJConnectConfigEmpty coreConfig{&coreSide};
    C_RJConnectEmpty coreLink;
    std::unique_ptr<C_RJCore> core;
    std::unique_ptr<C_RJBackGUI> gui;
};

Host* host = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Never destroyed: Qt's own globals go before a static host would at exit.
    host = new Host;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    C_RJCommand command;
    if (!command.Parse(data + 1, quint32(size - 1)))
        return 0;
    // Enough answers for every box one command may open; those left over and
    // the records of the boxes go with the input.
    C_RJMessageBox* box = host->gui->GetLook()->MessageBox();
    box->ScriptAnswers({data[0] % 3, data[0] % 3, data[0] % 3});
    host->gui->GetBehavior()->ProcessCommand(&command);
    QCoreApplication::processEvents();
    box->ScriptAnswers({});
    return 0;
}
