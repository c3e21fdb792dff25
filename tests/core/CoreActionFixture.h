#pragma once

// A real core module in process against the service stand-in: the actions
// under test are the production ones, every other id a blocking test action.

#include "Accounts.h"
#include "ServiceFixture.h"
#include "base/IAppCenter.h"
#include "routes_script.h"
#include "base/CommandIds.h"
#include "net/BackNet.h"
#include "CoreHarness.h"

#include <set>

class CoreActionTest : public ServiceFixture {
protected:
    void TearDown() override
    {
        h.reset();
        ServiceFixture::TearDown();
    }

    // Starts the core; the ids in `real` get their production actions.
    void StartCore(std::set<quint32> real, bool withStart = false)
    {
        svc::Account seed;
        seed.serial = "TEST0001";
        seed.values = {{"provision", "1"}};
        ASSERT_TRUE(svc::WriteAccount(ServiceDir(), seed));
        account = *svc::ReadAccount(ServiceDir(), "TEST0001");
        // The front host (update list, reports) is the stand-in too.
        qputenv("SOLVANTA_FRONT_URL", QByteArray::fromStdString(Url("/")));
        h = std::make_unique<CoreHarness>([real](quint32 id) { return !real.count(id); }, &env, withStart);
        Store().Set("url_cgi_gonogo", Q(Url("/cgi/gonogo.cgi")));
        Store().Set("url_update", Q(Url("/current_c.cgi")));
        Store().Set("url_homenews", Q(Url("/news/index.html")));
        ASSERT_TRUE(Store().Save(true));
        ApplyNetworkSettings(false);
        h->Run();
    }

    static QString Q(const std::string& s) { return QString::fromStdString(s); }
    C_RJConfigFile& Store() { return h->Config(); }
    // The command words the stand-in received, in order.
    std::vector<std::string> Words()
    {
        std::vector<std::string> words;
        for (const auto& r : service().log().Requests()) {
            if (r.path != "/cgi/gonogo.cgi")
                continue;
            for (const auto& [key, value] : svc::DecodeForm(r.body)) {
                if (key == "commande")
                    words.push_back(value);
            }
        }
        return words;
    }
    // The GUI frames of one id.
    QList<C_RJCommand> Gui(quint32 id)
    {
        QList<C_RJCommand> frames;
        for (const C_RJCommand& c : h->GuiFrames()) {
            if (c.GetId() == id)
                frames.append(c);
        }
        return frames;
    }
    static bool BoolOf(const C_RJCommand& c)
    {
        bool v = false;
        EXPECT_TRUE(c.GetBool(0, v));
        return v;
    }
    int Requests(const std::string& path)
    {
        int n = 0;
        for (const auto& r : service().log().Requests())
            n += r.path == path;
        return n;
    }
    // Waits until no action of the id runs any more.
    bool WaitEnded(quint32 id) { return PumpUntil([&] { return !h->scheduler->IsRunning(id); }); }

    std::unique_ptr<CoreHarness> h;
    svc::Account account;
};
