// The local demo as scripts/run starts it: scripts/start-demo on this build, in
// the test's own folders, with the stand-in on a free port and the program
// offscreen, left running for 20 seconds and then asked to quit.
#include "platform/NetState.h"
#include "platform/WindowMessages.h"
#include "support/PumpUntil.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// A new account has no journal yet: the service's archive holds no entry and
// unpacking it fails, every start.
const QString kJournalsError =
    QStringLiteral("-Error-C_RJBackNet::get_log() > Erreur du d\u00e9sarchivage des journaux");

class DemoStartTest : public TempEnvTest {};

TEST_F(DemoStartTest, FirstStartLogsOnlyTheJournalsErrorAndFetchesTheNewsPage)
{
    // The program asks for the news page once it finds the machine online.
    if (!plat::IsOnline())
        GTEST_SKIP() << "no network interface is up";
    const QString source = qEnvironmentVariable("SOLVANTA_SOURCE_DIR");
    const QString build = QFileInfo(qEnvironmentVariable("SOLVANTA_TEST_BIN_DIR")).absolutePath();
    const QString demoDir = env.Path("demo");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SOLVANTA_DEMO_PORT", "0");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("SOLVANTA_FRONT_URL");
    QProcess demo;
    demo.setProcessEnvironment(environment);
    demo.setProcessChannelMode(QProcess::ForwardedChannels);
    // A group of its own: a demo that does not end is killed with all it started.
    demo.setChildProcessModifier([] { ::setpgid(0, 0); });
    demo.start(source + "/scripts/start-demo", {build, demoDir});
    ASSERT_TRUE(demo.waitForStarted());
    const QString logFile = env.Home() + "Log/Core.log";
    // The 20 seconds count from the program's start: on a loaded machine the
    // stand-in and the settings take a while before it.
    EXPECT_TRUE(PumpUntil([&] { return ReadAll(logFile).contains("C_RJBackGUI::ModuleRun() > Init Connect.") ||
                                       demo.state() == QProcess::NotRunning; },
                          120000));
    EXPECT_FALSE(demo.waitForFinished(20000)) << "the demo ended by itself";
    EXPECT_TRUE(plat::WindowMessages::Post("Solvanta", plat::WindowMessages::kQuit));
    if (!demo.waitForFinished(60000)) {
        ::kill(-static_cast<pid_t>(demo.processId()), SIGKILL);
        demo.waitForFinished();
    }
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0);

    const QString log = QString::fromUtf8(ReadAll(logFile));
    ASSERT_TRUE(log.contains("C_RJBackGUI::ModuleShut() > Connect Shut.")) << log.toStdString();
    static const QRegularExpression errorLine(QStringLiteral("^.*-Error-.*$"), QRegularExpression::MultilineOption);
    for (auto it = errorLine.globalMatch(log); it.hasNext();) {
        const QString line = it.next().captured().trimmed();
        EXPECT_TRUE(line.endsWith(kJournalsError)) << line.toStdString();
    }

    const QString news = env.UserHome() + ".local/share/Solvanta/news/";
    EXPECT_TRUE(QFileInfo(news + "index.html").isFile());
    EXPECT_EQ(ReadAll(news + "img/sauvegarde.png"), ReadAll(source + "/tests/service/demo-news/img/sauvegarde.png"));
    QStringList fetched;
    for (const QByteArray& line : ReadAll(demoDir + "/requests.log").split('\n')) {
        const QJsonObject request = QJsonDocument::fromJson(line).object();
        if (request["path"].toString().startsWith("/news/"))
            fetched << request["path"].toString() + " " + QString::number(request["status"].toInt());
    }
    EXPECT_EQ(fetched, QStringList({"/news/index.html 200", "/news/img/sauvegarde.png 200"}));

    for (const char* piece : {"libRJTar.so", "libRJDCrypt.so", "liboestore.so", "RJMailAgent", "Installer/RJInstaller"})
        EXPECT_TRUE(QFileInfo(env.Home() + piece).isExecutable()) << piece;
}

} // namespace
