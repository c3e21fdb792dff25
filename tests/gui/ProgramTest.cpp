#include "ProgramParts.h"
#include "WidgetFixture.h"
#include "app/RunProgram.h"
#include "base/IAppCenter.h"
#include "gui/BackGUI.h"
#include "platform/WindowMessages.h"
#include "support/PlatformSeeds.h"
#include "support/Screenshot.h"
#include "support/TempEnv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

namespace {

QString ProgramPath()
{
    return qEnvironmentVariable("SOLVANTA_TEST_BIN_DIR") + QStringLiteral("/Solvanta");
}

QString CoreLogText(const TempEnv& env)
{
    return QString::fromUtf8(ReadAll(env.Home() + QStringLiteral("Log/Core.log")));
}

template <typename Pred>
bool WaitFor(Pred pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// The production program, with a check that runs once the event loop does
// (the modules' start lets pending events run before that).
class CheckedParts : public C_RJProgramParts {
public:
    explicit CheckedParts(std::function<void()> check) : m_check(std::move(check)) {}
    void ExchangeLinkConfigs() override
    {
        C_RJProgramParts::ExchangeLinkConfigs();
        QTimer::singleShot(0, m_check);
    }

private:
    std::function<void()> m_check;
};

} // namespace

class ProgramTest : public TempEnvTest {
protected:
    ProgramTest() { SeedFewFileTypes(); }
};

TEST_F(ProgramTest, SecondStartShowsTheFirstWindowAndEnds)
{
    int childExit = -1;
    qint64 childMs = -1;
    bool shown = false;
    // The second instance finds the first through the runtime folder; with a
    // program folder of its own, every log line it writes lands apart from the
    // first instance's start-up work.
    const QString secondHome = env.Path("second/");
    ASSERT_TRUE(QDir().mkpath(secondHome));
    QProcessEnvironment secondEnv = QProcessEnvironment::systemEnvironment();
    secondEnv.insert(QStringLiteral("SOLVANTA_HOME"), secondHome);
    CheckedParts parts([&] {
        EXPECT_FALSE(GetBackGUI()->isVisible());   // nothing answered the core yet
        QProcess second;
        second.setProcessEnvironment(secondEnv);
        QElapsedTimer timer;
        timer.start();
        second.start(ProgramPath(), QStringList());
        const bool ended = second.waitForFinished(30000) && second.exitStatus() == QProcess::NormalExit;
        childMs = timer.elapsed();
        childExit = ended ? second.exitCode() : -1;
        shown = WaitFor([] { return GetBackGUI()->isVisible(); }, 30000);
        GetBackGUI()->Quit();
    });
    int argc = 1;
    char name[] = "Solvanta";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunProgram(argc, argv, parts), 0);
    EXPECT_EQ(childExit, 0);
    // How long it took is for the reader only: a loaded machine decides it.
    std::cout << "second start: " << childMs << " ms\n";
    EXPECT_TRUE(shown);
    EXPECT_TRUE(QDir(secondHome + QStringLiteral("Log")).isEmpty()) << "the second instance wrote a log";
    EXPECT_TRUE(CoreLogText(env).contains("C_RJBackGUI::ModuleShut() > Connect Shut."));
}

// The same user starts the program again on the same program folder with an
// environment that points elsewhere: the second start finds the first through
// the lock, whatever its runtime folder says, and ends with 0 before it
// touches anything the first one works with (its temporary folder, its
// settings, its log, the planned backups it would serve).
class SecondStartTest : public ProgramTest {
protected:
    struct Outcome {
        int exitCode = -1;
        bool shown = false;
    };

    Outcome StartTwice(const QProcessEnvironment& secondEnv)
    {
        Outcome outcome;
        CheckedParts parts([&] {
            const QString staged = env.Home() + QStringLiteral("Tmp/Backup/0t");
            WriteAll(staged, "the first instance's work");
            const QByteArray settings = ReadAll(env.Home() + QStringLiteral("config.cfg"));
            QProcess second;
            second.setProcessEnvironment(secondEnv);
            second.start(ProgramPath(), QStringList());
            if (second.waitForFinished(30000) && second.exitStatus() == QProcess::NormalExit)
                outcome.exitCode = second.exitCode();
            else
                second.kill();
            second.waitForFinished();
            outcome.shown = WaitFor([] { return GetBackGUI()->isVisible(); }, 10000);
            EXPECT_EQ(ReadAll(staged), "the first instance's work");
            EXPECT_EQ(ReadAll(env.Home() + QStringLiteral("config.cfg")), settings);
            GetBackGUI()->Quit();
        });
        int argc = 1;
        char name[] = "Solvanta";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(RunProgram(argc, argv, parts), 0);
        EXPECT_EQ(CoreLogText(env).count(QStringLiteral("Starting RJBack version")), 1)
            << "the second start ran the core";
        return outcome;
    }
};

TEST_F(SecondStartTest, WithoutARuntimeFolderItShowsTheFirstAndEnds)
{
    QProcessEnvironment secondEnv = QProcessEnvironment::systemEnvironment();
    secondEnv.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const Outcome outcome = StartTwice(secondEnv);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.shown);
}

// The same user starts the same program folder with another home (its own
// lock lies elsewhere): the program folder's lock turns the start away, the
// running copy's window shows, and the second start writes nothing, in the
// program folder or in its own data folder.
TEST_F(SecondStartTest, WithAnotherHomeItShowsTheFirstAndEnds)
{
    const QString otherHome = env.Path("other-home/");
    QProcessEnvironment secondEnv = QProcessEnvironment::systemEnvironment();
    secondEnv.insert(QStringLiteral("HOME"), otherHome);
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        secondEnv.insert(QLatin1String(xdg), otherHome + QLatin1String(xdg));
    const Outcome outcome = StartTwice(secondEnv);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.shown);
    EXPECT_FALSE(QFileInfo::exists(otherHome + QStringLiteral("XDG_DATA_HOME/Solvanta/Log")));
}

// Another user made the runtime folder first: the window link is lost (and
// logged), the single instance is not.
TEST_F(SecondStartTest, ARuntimeFolderOfAnotherUserGivesNoSecondInstance)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving the runtime folder to another user needs root";
    const QString shared = env.Root() + QStringLiteral("shared");
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/solvanta")));
    ASSERT_EQ(::chmod(QFile::encodeName(shared + QStringLiteral("/solvanta")).constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(shared + QStringLiteral("/solvanta")).constData(), 65534, 65534), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared));
    const Outcome outcome = StartTwice(QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(
        CoreLogText(env).contains(QStringLiteral("-Error-WindowMessages::Listen() > no private runtime folder")));
    EXPECT_TRUE(QDir(shared + QStringLiteral("/solvanta")).isEmpty());
}

// Before any module exists, the box that tells why the program does not
// start speaks the program's French and names the lock's folder.
class StartRefusedTest : public WidgetTest {};

TEST_F(StartRefusedTest, TheBoxNamesTheLockInFrench)
{
    const QString folder = env.UserHome() + QStringLiteral(".local/share/Solvanta");
    QString text;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        EXPECT_TRUE(SaveScreenshotImage(box->grab().toImage(), QStringLiteral("start-refused-box")));
        box->accept();
    });
    C_RJProgramParts().ShowStartRefused(folder + QStringLiteral("/instance-Solvanta.lock"));
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Solvanta ne peut pas d\u00e9marrer : le verrou")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("dans le dossier ") + folder + QStringLiteral(". Ce dossier")))
        << text.toStdString();
}

TEST_F(ProgramTest, QuitMessageEndsTheProgramThroughBothShutSteps)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QProcess program;
    program.start(ProgramPath(), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([&] { return CoreLogText(env).contains("C_RJBackGUI::ModuleRun() > Init Connect."); },
                        60000));

    // The runtime folder is private to the user while the program runs.
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a %u"),
                                        qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/solvanta")});
    ASSERT_TRUE(stat.waitForFinished(20000));
    EXPECT_EQ(stat.readAllStandardOutput().trimmed(), "700 " + QByteArray::number(::getuid()));

    const QString guiStore = env.UserHome() + QStringLiteral(".local/share/Solvanta/config.cfg");
    ASSERT_TRUE(QFileInfo::exists(guiStore));
    QFile::remove(guiStore);

    ASSERT_TRUE(plat::WindowMessages::Post(QStringLiteral("Solvanta"), plat::WindowMessages::kQuit));
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QString log = CoreLogText(env);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                    "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d : Starting RJBack version 4\\.0\\.6\\.1199\r$"),
                                   QRegularExpression::MultilineOption)
                    .match(log)
                    .hasMatch())
        << log.toStdString();
    EXPECT_TRUE(log.contains("C_RJBackGUI::ModuleShut() > Connect Shut."));
    EXPECT_TRUE(log.contains("C_RJBackGUI::ModuleShut() > behavior Shut."));
    EXPECT_TRUE(QFileInfo::exists(guiStore));
}

// A logout (SIGTERM, SIGHUP) or Ctrl+C (SIGINT) ends the program as "Quitter"
// does: through both modules' ends, with 0. A second signal while it ends
// changes nothing.
TEST_F(ProgramTest, EndSignalsEndTheProgramThroughBothShutSteps)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const struct {
        const char* name;
        QList<int> sent;
    } cases[] = {
        {"SIGTERM twice", {SIGTERM, SIGTERM}},
        {"SIGINT", {SIGINT}},
        {"SIGHUP then SIGTERM", {SIGHUP, SIGTERM}},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        QProcess program;
        program.start(ProgramPath(), QStringList());
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(WaitFor(
            [&] { return CoreLogText(env).count("C_RJBackGUI::ModuleRun() > Init Connect.") == run; }, 60000));
        for (int signal : c.sent)
            ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        const QString log = CoreLogText(env);
        EXPECT_TRUE(log.contains(QStringLiteral("C_RJBackGUI::OnEndSignal() > %1").arg(c.sent[0])));
        EXPECT_EQ(log.count("C_RJBackGUI::ModuleShut() > Connect Shut."), run);
        EXPECT_EQ(log.count("C_RJBackGUI::ModuleShut() > translator Shut."), run);
    }
}

// The boxes of a program folder that cannot be used, or that another copy
// uses, name the folder and what it needs, in the program's French.
TEST_F(StartRefusedTest, TheProgramFolderBoxesNameTheFolderAndWhatItNeeds)
{
    const QString folder = QStringLiteral("/opt/solvanta/");
    const auto modalText = [](const char* shot) {
        auto text = std::make_shared<QString>();
        QTimer::singleShot(0, [text, shot] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            *text = box->text();
            EXPECT_TRUE(SaveScreenshotImage(box->grab().toImage(), QLatin1String(shot)));
            box->accept();
        });
        return text;
    };
    C_RJProgramParts parts;

    auto inUse = modalText("program-folder-in-use-box");
    parts.ShowProgramFolderInUse(folder);
    EXPECT_TRUE(
        inUse->startsWith(QString::fromUtf8("Solvanta tourne d\u00e9j\u00e0 depuis le dossier du programme ")
                          + folder + QLatin1Char(',')))
        << inUse->toStdString();

    auto unreadable = modalText("program-folder-unreadable-box");
    parts.ShowProgramFolderProblem(folder, {folder + QStringLiteral("config.cfg")},
                                   {folder, folder + QStringLiteral("Tmp/")}, true);
    EXPECT_TRUE(unreadable->startsWith(QStringLiteral("Le dossier du programme ") + folder
                                       + QStringLiteral(" n'est pas lisible pour cet utilisateur : ") + folder
                                       + QStringLiteral("config.cfg.\nLe dossier du programme ") + folder
                                       + QString::fromUtf8(" n'est pas accessible en \u00e9criture pour cet "
                                                           "utilisateur : ")
                                       + folder + QStringLiteral(", ") + folder + QStringLiteral("Tmp/.")))
        << unreadable->toStdString();
    EXPECT_TRUE(unreadable->contains(QString::fromUtf8("Solvanta ne peut pas d\u00e9marrer.")));

    // The program goes on: the notice does not wait for the user.
    parts.ShowProgramFolderProblem(folder, {}, {folder}, false);
    QMessageBox* notice = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            notice = box;
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isModal());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Le dossier du programme ") + folder
                                          + QString::fromUtf8(" n'est pas accessible en \u00e9criture pour cet "
                                                              "utilisateur : ")
                                          + folder + QLatin1Char('.')))
        << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(QStringLiteral("Solvanta continue")));
    EXPECT_TRUE(SaveScreenshotImage(notice->grab().toImage(), QStringLiteral("program-folder-unwritable-notice")));
    notice->close();
}

// The built program run as another user from a program folder of root's:
// the start tells what it cannot read or write in the user's data folder's
// log, and runs on only when its temporary folder can be used.
class ProgramFolderAccessTest : public ProgramTest {};

TEST_F(ProgramFolderAccessTest, AFolderTheUserCannotUseIsLoggedInTheDataFolder)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "runs the program as the user nobody: needs root and that user";
    const QString program = env.Home();
    ASSERT_TRUE(QFile::copy(ProgramPath(), program + QStringLiteral("Solvanta")));
    const QString dataLog = env.UserHome() + QStringLiteral(".local/share/Solvanta/Log/Core.log");
    const auto giveToNobody = [&](const QString& path) {
        return QProcess::execute(
                   QStringLiteral("chown"),
                   {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(nobody->pw_uid).arg(nobody->pw_gid), path})
               == 0;
    };
    ASSERT_TRUE(giveToNobody(env.UserHome()));
    ASSERT_TRUE(giveToNobody(env.Path("runtime")));
    for (const QString& path : {env.Root(), program})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);

    struct Case {
        const char* what;
        bool tmpOwned;       // the user's own Tmp/ in the program folder
        bool settingsHidden; // config.cfg readable by root alone
        QString expected;    // in the data folder's log
        bool runs;
    };
    const Case cases[] = {
        {"only Tmp/ is the user's", true, false,
         QStringLiteral("-Error-RunProgram() > this user cannot write ") + program, true},
        {"no temporary folder", false, false,
         QStringLiteral("-Error-RunProgram() > this user cannot write ") + program + QStringLiteral(", ") + program
             + QStringLiteral("Tmp/"),
         false},
        {"settings unreadable", true, true,
         QStringLiteral("-Error-RunProgram() > this user cannot read ") + program + QStringLiteral("config.cfg"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dataLog);
        QDir(program + QStringLiteral("Tmp")).removeRecursively();
        QFile::remove(program + QStringLiteral("config.cfg"));
        if (c.tmpOwned) {
            ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("Tmp")));
            ASSERT_TRUE(giveToNobody(program + QStringLiteral("Tmp")));
        }
        if (c.settingsHidden) {
            WriteAll(program + QStringLiteral("config.cfg"), "root's");
            ASSERT_EQ(::chmod(QFile::encodeName(program + QStringLiteral("config.cfg")).constData(), 0600), 0);
        }
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.setProcessEnvironment(environment);
        run.setChildProcessModifier([id = nobody->pw_uid, gid = nobody->pw_gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(id) != 0)
                ::_exit(127);
        });
        run.setWorkingDirectory(program);
        run.start(program + QStringLiteral("Solvanta"), {});
        ASSERT_TRUE(run.waitForStarted());
        const QString ending = c.runs ? QStringLiteral("Starting RJBack version")
                                      : QStringLiteral("cannot be used; the program ends");
        EXPECT_TRUE(WaitFor([&] { return QString::fromUtf8(ReadAll(dataLog)).contains(ending); }, 120000))
            << ReadAll(dataLog).toStdString();
        const QString log = QString::fromUtf8(ReadAll(dataLog));
        EXPECT_TRUE(log.contains(c.expected)) << log.toStdString();
        // The box waits for the user; whatever it says, nothing was made
        // outside what the user may write.
        EXPECT_EQ(run.state(), QProcess::Running);
        run.kill();
        run.waitForFinished();
        EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("Log")));
        if (!c.runs && c.tmpOwned)
            EXPECT_TRUE(QDir(program + QStringLiteral("Tmp"))
                            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}
