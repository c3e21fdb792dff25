// Command frames from the core through the GUI's reactions: the GUI module
// runs offscreen against a core side that drops what it is sent, its boxes
// answer at once and the computer is never switched off. The first byte
// picks the boxes' answer, the rest is the frame.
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

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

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

// The modules as the entry point builds them in one process, in fresh
// folders, with the GUI's link end connected to the dropping core side.
struct Host {
    Host()
    {
        for (const char* name : {"SOLVANTA_HOME", "SOLVANTA_PLATFORM_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_RUNTIME_DIR"})
            qputenv(name, QFile::encodeName(dir.path() + '/' + name));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        plat::SetPower(&power);
        app = std::make_unique<QApplication>(argc, argv);
        core = std::make_unique<C_RJCore>(app.get(), std::make_unique<C_RJCoreParts>());
        gui = std::make_unique<C_RJBackGUI>(app.get());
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

    QTemporaryDir dir;
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    NoPower power;
    DropAll coreSide;
    C_RJConnectConfigEmpty coreConfig{&coreSide};
    C_RJConnectEmpty coreLink;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<C_RJCore> core;
    std::unique_ptr<C_RJBackGUI> gui;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Never destroyed: Qt's own globals go before a static host would at exit.
    static Host& host = *new Host;
    if (size < 1)
        return 0;
    C_RJCommand command;
    if (!command.Parse(data + 1, quint32(size - 1)))
        return 0;
    // Enough answers for every box one command may open.
    host.gui->GetLook()->MessageBox()->ScriptAnswers({data[0] % 3, data[0] % 3, data[0] % 3});
    host.gui->GetBehavior()->ProcessCommand(&command);
    QCoreApplication::processEvents();
    return 0;
}
