#include "app_core/Core.h"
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
        // The C library need not notice a changed TZ until tzset rereads it. Both calls come
        // before the base set-up, so local times computed there are already in UTC.
        tzset();
        CoreActionTest::SetUp();
    }
    // The last request body of a command word.
    std::string BodyOf(const std::string& word)
    {
        // Each match overwrites the one before, so the latest wins, and a word that was never sent
        // gives an empty string. The match is on a prefix: "SEND" would also find SEND_CONFIG, so
        // pass the whole word.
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
    // A separate form parser reads the body back, so the check doesn't rest on the program's own
    // encoding. Blank values are kept, so a stray empty field would show in the list.
    const ProgramResult decoded =
        RunProgram(PythonProgram(), {QStringLiteral("-c"),
                                     QStringLiteral("import urllib.parse,sys; print(urllib.parse.parse_qsl(sys.stdin.read(), keep_blank_values=True))")},
                   QByteArray::fromStdString(body));
    EXPECT_EQ(decoded.out.trimmed(),
              "[('commande', 'SEND_CONFIG'), ('cron_retry', '1,1,1,1,1,1,1'), ('lang', 'fr_FR'), ('gmt_bias', '0')]");
    EXPECT_EQ(Words(), std::vector<std::string>({"SEND_CONFIG", "GET_CONFIG"}));
    // The fetched configuration reaches the GUI before the answer to the send, so the wait above
    // for the send's answer covers both frames.
    EXPECT_EQ(h->GuiIds(), std::vector<quint32>({CMD_GET_CONFIG, CMD_SEND_CONFIG}));
    EXPECT_TRUE(BoolOf(Gui(CMD_SEND_CONFIG)[0]));
    EXPECT_EQ(svc::ReadSettings(account).at("cron_retry"), "1,1,1,1,1,1,1");
}

TEST_F(ConfigActions, SetEmailStoresTheAddressAsTyped)
{
    StartCore({CMD_SET_EMAIL});
    // Both signs have a meaning in a form body: sent unescaped, the + would decode to a space and
    // the & would end the field, storing "a b".
    const QString address = QStringLiteral("a+b&c@x.org");
    h->Deliver(Frame{CMD_SET_EMAIL, address});
    ASSERT_TRUE(PumpUntil([&] { return !Gui(CMD_SET_EMAIL).isEmpty(); }));
    EXPECT_TRUE(BoolOf(Gui(CMD_SET_EMAIL)[0]));
    EXPECT_EQ(svc::ReadSettings(account).at("email"), address.toStdString());
    // A second object reads the file again, which proves the address reached the disk and not just
    // the store in memory.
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
    // The page's frame alone doesn't prove that the action is over; the files are compared once it
    // has ended.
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
    // The list is exact and sorted by name, so an extra download fails the test. The temporary
    // copy of the page is expected to remain.
    EXPECT_EQ(QDir(news).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"img", "index.html", "index.html.tmp"}));
}

TEST_F(ConfigActions, FailedHomePageSendsNothing)
{
    StartCore({CMD_GET_HOME_PAGE});
    svc::Fault fault;
    // The prefix covers the page and its images alike.
    fault.prefix = "/news/";
    fault.status = 500;
    service().faults().Add(fault);
    h->Deliver(Frame{CMD_GET_HOME_PAGE});
    ASSERT_TRUE(h->Settle());
    ASSERT_TRUE(WaitEnded(CMD_GET_HOME_PAGE));
    // Delivers what is still queued for this thread, so that a late frame would be seen by the
    // check below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Gui(CMD_HOME_PAGE).isEmpty());
}

TEST_F(ConfigActions, SendConfigAndSetEmailAnswerFalseWhenRefusedOrWithoutText)
{
    StartCore({CMD_SEND_CONFIG, CMD_SET_EMAIL});
    service().script().Refuse("SEND_CONFIG", 1, "non");
    service().script().Refuse("SET_EMAIL", 1, "non");
    Store().Set("email", "old@x.org");
    const Frame frames[] = {{CMD_SEND_CONFIG, QStringLiteral("&cron_retry=0,0,0,0,0,0,0")},
                            {CMD_SEND_CONFIG},
                            {CMD_SET_EMAIL, QStringLiteral("new@x.org")},
                            {CMD_SET_EMAIL}};
    // One frame at a time: the same id comes twice, and the order of the words checked below
    // depends on each action ending first.
    for (const Frame& f : frames) {
        h->Deliver(f);
        ASSERT_TRUE(h->Settle());
        ASSERT_TRUE(WaitEnded(f.id));
    }
    // Each refusal also shows the service's message (14); the answers are false.
    ASSERT_TRUE(PumpUntil([&] { return Gui(CMD_SEND_CONFIG).size() == 2 && Gui(CMD_SET_EMAIL).size() == 2; }));
    for (quint32 id : {CMD_SEND_CONFIG, CMD_SET_EMAIL}) {
        for (const C_RJCommand& c : Gui(id))
            EXPECT_FALSE(BoolOf(c)) << id;
    }
    EXPECT_EQ(Gui(CMD_STATUS).size(), 2);
    // Four frames give two requests: those without text never reach the service, and a refused
    // SEND_CONFIG is not followed by GET_CONFIG.
    EXPECT_EQ(Words(), std::vector<std::string>({"SEND_CONFIG", "SET_EMAIL"}));
    EXPECT_EQ(Store().Get("email"), QStringLiteral("old@x.org"));
}

// The service took the change, but the program's own store of it could not
// be written (a folder stands in its place): neither form may say it was saved.
TEST_F(ConfigActions, SendConfigAndSetEmailAnswerFalseWhenTheStoreIsNotWritten)
{
    StartCore({CMD_SEND_CONFIG, CMD_SET_EMAIL});
    const QString store = Store().FileName();
    ASSERT_TRUE(QFile::remove(store));
    // The folder is given a child because a folder that isn't empty can be neither replaced by a
    // rename nor removed by a plain delete.
    ASSERT_TRUE(QDir().mkpath(store + "/blocks-the-file"));
    const Frame frames[] = {{CMD_SEND_CONFIG, QStringLiteral("&cron_retry=0,0,0,0,0,0,0")},
                            {CMD_SET_EMAIL, QStringLiteral("new@x.org")}};
    for (const Frame& f : frames) {
        h->Deliver(f);
        ASSERT_TRUE(h->Settle());
        ASSERT_TRUE(WaitEnded(f.id));
    }
    ASSERT_TRUE(PumpUntil([&] { return !Gui(CMD_SEND_CONFIG).isEmpty() && !Gui(CMD_SET_EMAIL).isEmpty(); }));
    EXPECT_FALSE(BoolOf(Gui(CMD_SEND_CONFIG)[0]));
    EXPECT_FALSE(BoolOf(Gui(CMD_SET_EMAIL)[0]));
    // GET_CONFIG still follows here, since the service accepted the change; only the local write
    // failed.
    EXPECT_EQ(Words(), std::vector<std::string>({"SEND_CONFIG", "GET_CONFIG", "SET_EMAIL"}));
}

TEST_F(ConfigActions, GetConfigAsksAtItsIntervalUntilCancelled)
{
    StartCore({CMD_GET_CONFIG});
    FakeClock clock;
    h->Deliver(Frame{CMD_GET_CONFIG});   // the scheduler adds 10800 seconds
    ASSERT_TRUE(PumpUntil([&] { return Gui(CMD_GET_CONFIG).size() >= 3; }));
    h->Deliver(Frame{CMD_GET_CONFIG, QString(), 1});   // the GUI cancels it
    ASSERT_TRUE(WaitEnded(CMD_GET_CONFIG));
    // One request and one answer every 3 virtual hours, and nothing after the
    // cancel. The waits pass in no real time, so the cancel may also meet a
    // request on its way: that one is cut off before the stand-in logs it.
    const qint64 period = 10800;
    std::vector<qint64> answerTimes, expectedTimes;   // in virtual seconds
    const QList<C_RJCommand> frames = h->GuiFrames();
    for (int i = 0; i < frames.size(); ++i) {
        if (frames[i].GetId() == CMD_GET_CONFIG) {
            answerTimes.push_back(h->gui.Times()[i] / 1000);
            // The size is taken after the push, so the first answer is expected at 10800 s, the
            // second at 21600 and the third at 32400: a whole interval passes before the first
            // request.
            expectedTimes.push_back(qint64(answerTimes.size()) * period);
        }
    }
    EXPECT_EQ(answerTimes, expectedTimes);
    const size_t words = Words().size();
    // A request cut off by the cancel still gives the GUI an answer, so four answers may stand
    // beside four logged words or three.
    EXPECT_TRUE(words == answerTimes.size() || words + 1 == answerTimes.size()) << words;
    EXPECT_EQ(Words(), std::vector<std::string>(words, "GET_CONFIG"));
    // The clock must not have reached the next turn: with three answers it stays below 43200 s.
    EXPECT_LT(clock.MonotonicMs() / 1000, qint64(answerTimes.size() + 1) * period);
}

// The action itself saves nothing; the scheduler saves the settings when it
// passes the answer 8 on.
TEST_F(ConfigActions, AskConfigFetchesOnceAndCopiesTheSerialIntoTheLogin)
{
    StartCore({CMD_ASK_CONFIG});
    Store().Set("serial", "TEST0001");
    // Emptied first, so that the serial found there later can only have come from this action.
    Store().Set("login", "");
    h->Deliver(Frame{CMD_ASK_CONFIG});
    ASSERT_TRUE(PumpUntil([&] { return !Gui(CMD_GET_CONFIG).isEmpty(); }));
    ASSERT_TRUE(WaitEnded(CMD_ASK_CONFIG));
    EXPECT_EQ(Words(), std::vector<std::string>({"GET_CONFIG"}));
    EXPECT_EQ(Store().Get("login"), QStringLiteral("TEST0001"));
    ASSERT_EQ(Gui(CMD_GET_CONFIG).size(), 1);
    EXPECT_EQ(Gui(CMD_GET_CONFIG)[0].GetCount(), 0u);
}

TEST_F(ConfigActions, PingTranslationAndLogUpload)
{
    StartCore({CMD_PING, CMD_TRANSLATE, CMD_SEND_LOG});
    C_RJCommand trad(CMD_TRANSLATE);
    for (const char* t : {"B", "KB", "MB", "GB", "Local disk"})
        trad.AddString(t);
    h->Deliver(trad);
    h->Deliver(Frame{CMD_SEND_LOG});
    h->Deliver(Frame{CMD_PING});
    ASSERT_TRUE(PumpUntil([&] { return h->core->GetDisplayLabels().byteUnit == QLatin1String("B"); }));
    const C_RJDisplayLabels labels = h->core->GetDisplayLabels();
    EXPECT_EQ(labels.kiloUnit, "KB");
    EXPECT_EQ(labels.megaUnit, "MB");
    EXPECT_EQ(labels.gigaUnit, "GB");
    EXPECT_EQ(labels.localDisk, "Local disk");
    // Five texts were sent, so the labels after the fifth keep their French defaults.
    EXPECT_EQ(labels.removableDrive, QStringLiteral("Unité amovible"));
    EXPECT_EQ(labels.localFolders, QStringLiteral("Dossiers locaux"));

    // The upload sends the GUI no answer, so its request in the service's log is what shows it
    // happened.
    ASSERT_TRUE(PumpUntil([&] { return Requests("/getlogs.cgi") == 1; }));
    ASSERT_TRUE(WaitEnded(CMD_SEND_LOG));
    ASSERT_TRUE(PumpUntil([&] { return Gui(CMD_PING).size() == 1; }));
    EXPECT_EQ(Gui(CMD_PING)[0].GetCount(), 0u);
    EXPECT_TRUE(Gui(CMD_SEND_LOG).isEmpty());
}

} // namespace
