#include "app/Core.h"
#include "support/FakeClock.h"
#include "support/Process.h"
#include "CoreActionFixture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class ConfigActions : public CoreActionTest {
protected:
    void SetUp() override
    {
        // gmt_bias follows the local zone: fixed for the exact bodies.
        setenv("TZ", "UTC", 1);
        tzset();
        CoreActionTest::SetUp();
    }
    // The last request body of a command word.
    std::string BodyOf(const std::string& word)
    {
        std::string body;
        for (const auto& r : service().log().Requests()) {
            if (r.path == "/cgi/gonogo.cgi" && r.body.find("commande=" + word) == 0)
                body = r.body;
        }
        return body;
    }
};

TEST_F(ConfigActions, SendConfigPassesTheTextOnAndFetchesTheConfiguration)
{
    StartCore({CMD_SEND_CONFIG});
    h->Deliver(Frame{CMD_SEND_CONFIG, QStringLiteral("&cron_retry=1,1,1,1,1,1,1")});
    ASSERT_TRUE(PumpUntil([&] { return !Gui(CMD_SEND_CONFIG).isEmpty(); }));
    const std::string body = BodyOf("SEND_CONFIG");
    EXPECT_EQ(body, "commande=SEND_CONFIG&cron_retry=1,1,1,1,1,1,1&lang=fr_FR&gmt_bias=0");
    const ProgramResult decoded =
        RunProgram(PythonProgram(), {QStringLiteral("-c"),
                                     QStringLiteral("import urllib.parse,sys; print(urllib.parse.parse_qsl(sys.stdin.read(), keep_blank_values=True))")},
                   QByteArray::fromStdString(body));
    EXPECT_EQ(decoded.out.trimmed(),
              "[('commande', 'SEND_CONFIG'), ('cron_retry', '1,1,1,1,1,1,1'), ('lang', 'fr_FR'), ('gmt_bias', '0')]");
    EXPECT_EQ(Words(), std::vector<std::string>({"SEND_CONFIG", "GET_CONFIG"}));
    EXPECT_EQ(h->GuiIds(), std::vector<quint32>({CMD_GET_CONFIG, CMD_SEND_CONFIG}));
    EXPECT_TRUE(BoolOf(Gui(CMD_SEND_CONFIG)[0]));
    EXPECT_EQ(svc::ReadSettings(account).at("cron_retry"), "1,1,1,1,1,1,1");
}

TEST_F(ConfigActions, SetEmailStoresTheAddressAsTyped)
{
    StartCore({CMD_SET_EMAIL});
    const QString address = QStringLiteral("a+b&c@x.org");
    h->Deliver(Frame{CMD_SET_EMAIL, address});
    ASSERT_TRUE(PumpUntil([&] { return !Gui(CMD_SET_EMAIL).isEmpty(); }));
    EXPECT_TRUE(BoolOf(Gui(CMD_SET_EMAIL)[0]));
    EXPECT_EQ(svc::ReadSettings(account).at("email"), address.toStdString());
    C_RJConfigFile saved(Store().FileName());
    ASSERT_TRUE(saved.Load(true));
    EXPECT_EQ(saved.Get("email"), address);
}

TEST_F(ConfigActions, GetConfigWithoutItsIntervalEndsSilently)
{
    StartCore({CMD_GET_CONFIG});
    // Straight to the action: the scheduler would add the field.
    C_RJCommand bare(CMD_GET_CONFIG);
    std::unique_ptr<I_RJAction> action(C_RJCoreParts().NewPrototype(CMD_GET_CONFIG));
    action->Start(&bare, nullptr);
    ASSERT_TRUE(action->wait(30000));
    EXPECT_TRUE(Words().empty());
    EXPECT_TRUE(Gui(CMD_GET_CONFIG).isEmpty());
}

TEST_F(ConfigActions, HomePageAndItsSafeReferencesLandInNews)
{
    StartCore({CMD_GET_HOME_PAGE});
    h->Deliver(Frame{CMD_GET_HOME_PAGE});
    ASSERT_TRUE(PumpUntil([&] { return !Gui(CMD_HOME_PAGE).isEmpty(); }));
    ASSERT_TRUE(WaitEnded(CMD_GET_HOME_PAGE));
    const QString news = GetAppCenter()->GetUserDataPath() + "news/";
    QString path;
    ASSERT_TRUE(Gui(CMD_HOME_PAGE)[0].GetQString(0, path));
    EXPECT_EQ(path, news + "index.html");
    const QString source = qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/fixtures/news/";
    EXPECT_EQ(ReadAll(news + "img/a.png"), ReadAll(source + "img/a.png"));
    EXPECT_EQ(ReadAll(news + "img/back.png"), ReadAll(source + "img/back.png"));
    EXPECT_TRUE(QString::fromUtf8(ReadAll(news + "index.html")).contains("src=\"" + news + "img/a.png\""));
    bool sawQuery = false;
    for (const auto& r : service().log().Requests()) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_TRUE(r.body.empty());
        sawQuery |= r.path == "/news/index.html" && r.query == "lang=fr_FR";
    }
    EXPECT_TRUE(sawQuery);
    // Nothing beside news/ or outside the data folder.
    EXPECT_FALSE(QFileInfo::exists(GetAppCenter()->GetUserDataPath() + "x"));
    EXPECT_EQ(QDir(news).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"img", "index.html", "index.html.tmp"}));
}

TEST_F(ConfigActions, FailedHomePageSendsNothing)
{
    StartCore({CMD_GET_HOME_PAGE});
    svc::Fault fault;
    fault.prefix = "/news/";
    fault.status = 500;
    service().faults().Add(fault);
    h->Deliver(Frame{CMD_GET_HOME_PAGE});
    ASSERT_TRUE(h->Settle());
    ASSERT_TRUE(WaitEnded(CMD_GET_HOME_PAGE));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Gui(CMD_HOME_PAGE).isEmpty());
}

} // namespace
