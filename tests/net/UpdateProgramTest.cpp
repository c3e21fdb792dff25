// The whole update path with real processes: the built program checks the
// stand-in's update list at start, fetches the new program over verified TLS,
// hands it to the installer stand-in and ends; the installer waits for it,
// puts the new program in place and starts it. A program that the installer
// starts again runs on its own; the test ends it by its quit message, or by
// the process id that holds the program's instance lock.
#include "UpdateFixture.h"

#include "base/ConfigFile.h"
#include "base/InstallHandoff.h"
#include "platform/InstanceLock.h"
#include "platform/WindowMessages.h"
#include "support/Process.h"
#include "support/PumpUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kClef = "k-e2e-5d71c9";

class UpdateProgramTest : public ServiceFixture {
protected:
    // P holds copies of the built program and installer, the certificates and
    // the settings of account TEST0001; `front` is the service it talks to.
    void Prepare(const svc::ServiceStandIn& front)
    {
        const QString bin = qEnvironmentVariable("SOLVANTA_TEST_BIN_DIR") + "/";
        ASSERT_TRUE(QFile::copy(bin + "Solvanta", P() + "Solvanta"));
        QDir().mkpath(P() + "Installer");
        ASSERT_TRUE(QFile::copy(bin + "Installer/RJInstaller", P() + "Installer/RJInstaller"));
        const QString data = env.UserHome() + ".local/share/Solvanta/";
        QDir().mkpath(data);
        for (const char* half : {"pub", "priv"})
            ASSERT_TRUE(QFile::copy(QString::fromStdString(Cert(std::string("user_TEST0001_") + half + ".pem")),
                                    data + "user_" + half + ".pem"));
        svc::Account account;
        account.serial = "TEST0001";
        ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
        C_RJConfigFile config(P() + "config.cfg");
        config.Set("serial", "TEST0001");
        config.Set("login", "TEST0001");
        ASSERT_TRUE(config.Save(true));
        m_front = QString::fromStdString(front.BaseUrl()) + "/";
    }

    void OfferNewProgram(svc::ServiceStandIn& front)
    {
        front.update().Setting("url_cgi_gonogo", "{base}/cgi/gonogo.cgi");
        front.update().Setting("clef1", kClef);
        ASSERT_TRUE(front.update().Offer("Solvanta", ReadAll(UpdateFixtureFile("new-program.sh")).toStdString()));
    }

    // With `uid`, the program runs as that user (and its group alone).
    void Start(std::optional<uid_t> uid = std::nullopt)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SOLVANTA_FRONT_URL", m_front);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_program.setProcessEnvironment(environment);
        if (uid) {
            m_program.setChildProcessModifier([id = *uid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
                    ::_exit(127);
            });
        }
        m_program.setWorkingDirectory(P());
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(P() + "Solvanta", {});
        ASSERT_TRUE(m_program.waitForStarted());
    }

    // The program's exit code once it ended by itself; -1 when it did not.
    int WaitForEnd(int ms)
    {
        if (!m_program.waitForFinished(ms) || m_program.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_program.exitCode();
    }

    // Waits until Core.log holds the text, after the first `after` when one is
    // given; false after `ms`.
    bool WaitForLog(const QString& text, int ms, const QString& after = QString())
    {
        QElapsedTimer timer;
        timer.start();
        const auto found = [&] {
            const QString log = CoreLog();
            const int from = log.indexOf(after);
            return from >= 0 && log.indexOf(text, from) >= 0;
        };
        while (!found()) {
            if (timer.elapsed() > ms || m_program.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    // The process that holds the program's instance lock (a program or the
    // installer), as /proc/locks tells; 0 for none.
    qint64 LockHolder() const
    {
        struct stat st;
        if (::stat(QFile::encodeName(LockFile()).constData(), &st) != 0)
            return 0;
        const QString inode = ":" + QString::number(st.st_ino) + " ";
        for (const QString& line : QString::fromLatin1(ReadAll("/proc/locks")).split('\n')) {
            const QStringList fields = line.simplified().split(' ');
            if (fields.size() > 5 && fields[1] == "FLOCK" && (fields[5] + " ").endsWith(inode))
                return fields[4].toLongLong();
        }
        return 0;
    }

    // Ends a program that the installer started: by its quit message, else
    // by its process id when that program runs from the test's folders.
    bool StopStartedProgram()
    {
        if (LockHolder() == 0)
            return true;
        plat::WindowMessages::Post("Solvanta", plat::WindowMessages::kQuit);
        if (PumpUntil([this] { return LockHolder() == 0; }, 60000))
            return true;
        const qint64 pid = LockHolder();
        const QString exe = QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid));
        if (pid > 0 && exe.startsWith(env.Root()))
            ::kill(pid_t(pid), SIGKILL);
        return false;
    }

    // The command words sent to the service script after the first `seen` requests.
    QStringList Words(size_t seen)
    {
        QStringList words;
        const auto requests = service().log().Requests();
        for (size_t i = seen; i < requests.size(); ++i) {
            if (requests[i].path == "/cgi/gonogo.cgi")
                words << QString::fromStdString(requests[i].body).section('&', 0, 0).mid(9);
        }
        return words;
    }

    // Asks the running program to quit (3026) and returns its exit code.
    int Quit()
    {
        EXPECT_EQ(RunProgram("flock", {"-n", plat::InstanceLock::FilePath("Solvanta"), "true"}).exitCode, 1);
        EXPECT_TRUE(plat::WindowMessages::Post("Solvanta", plat::WindowMessages::kQuit));
        return WaitForEnd(60000);
    }

    bool Running() const { return m_program.state() == QProcess::Running; }
    // Ends the program at once; 0 once it has ended.
    int Kill()
    {
        m_program.kill();
        return m_program.waitForFinished(60000) ? 0 : -1;
    }
    QString P() const { return env.Home(); }
    QString LockFile() const { return plat::InstanceLock::FilePath("Solvanta"); }
    QString InstallLog() const { return QString::fromLatin1(ReadAll(P() + "InstallLog.log")); }
    QString CoreLog() const { return QString::fromUtf8(ReadAll(P() + "Log/Core.log")); }

    ~UpdateProgramTest() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        StopStartedProgram();
    }

private:
    QString m_front;
    QProcess m_program;
};

TEST_F(UpdateProgramTest, TheProgramReplacesItselfThroughTheInstaller)
{
    Prepare(service());
    OfferNewProgram(service());
    Start();
    EXPECT_EQ(WaitForEnd(120000), 0) << CoreLog().toStdString();

    const auto marker = WaitForStartMarker(P() + "started-Solvanta");
    EXPECT_EQ(marker.value("cwd") + "/", QDir(P()).canonicalPath() + "/");
    EXPECT_EQ(marker.value("argc"), "0");
    EXPECT_EQ(RunProgram("cmp", {UpdateFixtureFile("new-program.sh"), P() + "Solvanta"}).exitCode, 0);
    EXPECT_TRUE(QDir(P() + "Installer/InstallFiles").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    const QByteArray cfg = ReadAll(P() + "Installer/installer.cfg");
    EXPECT_TRUE(cfg == "v1|service|Solvanta|Solvanta|Solvanta|Solvanta" || cfg == "v1|service|Solvanta|Solvanta| |")
        << cfg.toStdString();
    const QString log = CoreLog();
    EXPECT_TRUE(log.contains("C_RJUpgrade::Update() > UPDATE START !"));
    EXPECT_FALSE(log.contains(kClef));
    // The check went to the update address with the release and the login.
    ASSERT_FALSE(service().update().Checks().empty());
    EXPECT_EQ(service().update().Checks()[0].rel, "KTPR7HV4_0_0");
    EXPECT_EQ(service().update().Checks()[0].login, "TEST0001");
}

TEST_F(UpdateProgramTest, AnUnverifiedServerGetsNoUpdate)
{
    auto rogue = StartExtra([](svc::Options& options) { options.serverPair = "rogue_server"; });
    ASSERT_TRUE(rogue);
    Prepare(*rogue);
    OfferNewProgram(*rogue);
    const QByteArray before = ReadAll(P() + "Solvanta");
    Start();
    ASSERT_TRUE(WaitForLog("C_RJUpgrade::CheckUpdate() > HTTP : ", 120000));
    // The check's request has ended (the program runs it before any other
    // request): had the rogue server been trusted, it would have seen the check.
    ASSERT_TRUE(
        WaitForLog("C_RJNet::RequestForm() > Result string is:", 60000, "C_RJUpgrade::CheckUpdate() > HTTP : "));
    EXPECT_EQ(Quit(), 0);
    EXPECT_EQ(rogue->update().Checks().size(), 0u);
    EXPECT_FALSE(QFileInfo::exists(P() + "Installer/installer.cfg"));
    EXPECT_EQ(ReadAll(P() + "Solvanta"), before);
    EXPECT_FALSE(CoreLog().contains("UPDATE START !"));
}

TEST_F(UpdateProgramTest, WithoutTheInstallerTheProgramKeepsRunning)
{
    Prepare(service());
    OfferNewProgram(service());
    QFile::remove(P() + "Installer/RJInstaller");
    const QByteArray before = ReadAll(P() + "Solvanta");
    Start();
    ASSERT_TRUE(WaitForLog("-Error-C_RJInstall::Install() > Can't launch installer", 180000)) << CoreLog().toStdString();
    // The hand-off logs this where it would otherwise have ended the program.
    ASSERT_TRUE(WaitForLog("-Error-RunUpdateInstaller() > installer not started", 60000));
    EXPECT_TRUE(Running());
    EXPECT_EQ(Quit(), 0);
    EXPECT_EQ(ReadAll(P() + "Solvanta"), before);
}

// An install that the installer cannot apply (a folder stands at a listed
// name) is rolled back and the old program started again: it tells the
// failure once, hands nothing over again and runs on, its engine and window
// up, until its quit message ends it.
TEST_F(UpdateProgramTest, AFailedInstallIsToldOnceAndTheProgramRunsOn)
{
    Prepare(service());
    OfferNewProgram(service());
    ASSERT_TRUE(service().update().Offer("zzz", "new zzz"));
    WriteAll(P() + "zzz/keep", "a folder where the update puts a file");
    const QByteArray before = ReadAll(P() + "Solvanta");
    Start();
    ASSERT_EQ(WaitForEnd(120000), 0) << CoreLog().toStdString();
    const size_t seen = service().log().Count();

    // Started again by the installer, the program shows its window.
    ASSERT_TRUE(PumpUntil([this] { return CoreLog().contains("CMD_UPDATE = NO UPDATE"); }, 180000))
        << CoreLog().toStdString() << InstallLog().toStdString();
    const QString log = CoreLog();
    EXPECT_EQ(
        log.count("-Error-C_RJUpgrade::Update() > the installer did not install the update : target is not a "
                  "regular file: "
                  + P() + "zzz"),
        1);
    EXPECT_TRUE(
        log.contains("C_RJUpgrade::CheckUpdate() > the last install of this update failed, next attempt after "));
    // Its engine greets the service and its wait for the scheduled backup asks for the configuration.
    EXPECT_TRUE(
        PumpUntil([&] { return Words(seen).contains("INIT") && Words(seen).contains("GET_CONFIG"); }, 120000))
        << Words(seen).join(' ').toStdString() << CoreLog().toStdString();
    EXPECT_EQ(ReadAll(P() + "Solvanta"), before);
    EXPECT_EQ(InstallLog().count("waiting for Solvanta to end"), 1);
    EXPECT_EQ(service().log().RequestsTo("/updates/Solvanta.gz").size(), 1u);
    EXPECT_TRUE(StopStartedProgram());
}

// Installed by root for a user who owns only the Installer, Log and Tmp
// folders and the settings, or who owns the program folder but not the program: the
// program sees that the installer could not replace its files, hands nothing
// over and tells it once, then runs on with its window and its schedule
// instead of restarting through the installer.
TEST_F(UpdateProgramTest, AnUpdateTheUserCannotInstallIsNotHandedOverAndTheProgramRunsOn)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "runs the program as the user nobody: needs root and that user";
    Prepare(service());
    OfferNewProgram(service());
    QDir().mkpath(P() + "Log");
    QDir().mkpath(P() + "Tmp");
    // The user's own: the settings, the log and temporary folders, the home and session folders.
    const QString owner = QString("%1:%2").arg(nobody->pw_uid).arg(nobody->pw_gid);
    for (const QString& mine : {P() + "Installer", P() + "Log", P() + "Tmp", P() + "config.cfg", env.UserHome(),
                                env.Path("runtime"), env.Path("tmp")})
        ASSERT_EQ(RunProgram("chown", {"-R", owner, mine}).exitCode, 0);
    // Root's, which the user may read.
    for (const QString& path : {env.Root(), P()})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    for (const char* certificate : {"cacert.pem", "service_pub.pem", "service_priv.pem"})
        ASSERT_EQ(::chmod(QFile::encodeName(P() + certificate).constData(), 0644), 0);
    const QByteArray before = ReadAll(P() + "Solvanta");

    struct Case {
        const char* what;
        bool userFolder;
        QString locked; // what the refusal names
    };
    const Case cases[] = {
        {"a program folder of root's", false, P()},
        {"the user's program folder with root's program", true, P() + "Solvanta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uid_t folderOwner = c.userFolder ? nobody->pw_uid : 0;
        ASSERT_EQ(::chown(QFile::encodeName(P()).constData(), folderOwner, c.userFolder ? nobody->pw_gid : 0), 0);
        QFile::remove(P() + "Installer/LastFailedUpdate");
        QFile::remove(P() + "Log/Core.log");
        const size_t seen = service().log().Count();
        Start(nobody->pw_uid);

        ASSERT_TRUE(
            PumpUntil([this] { return CoreLog().contains("CMD_UPDATE = NO UPDATE") || !Running(); }, 180000));
        ASSERT_TRUE(Running()) << CoreLog().toStdString();
        EXPECT_TRUE(
            PumpUntil([&] { return Words(seen).contains("INIT") && Words(seen).contains("GET_CONFIG"); }, 120000))
            << Words(seen).join(' ').toStdString();
        const QString log = CoreLog();
        const QString refusal = "-Error-C_RJUpgrade::CheckUpdate() > mise à jour impossible : " + c.locked
                                + " n'est pas modifiable";
        EXPECT_EQ(log.count(refusal), 1) << log.toStdString();
        EXPECT_FALSE(log.contains("UPDATE START !"));
        EXPECT_TRUE(service().log().RequestsTo("/updates/Solvanta.gz").empty());
        EXPECT_FALSE(QFileInfo::exists(P() + "Installer/installer.cfg"));
        EXPECT_FALSE(QFileInfo::exists(P() + "InstallLog.log"));
        EXPECT_EQ(ReadAll(P() + "Solvanta"), before);
        // The refusal waits as a failed install does.
        EXPECT_TRUE(QFileInfo::exists(P() + "Installer/LastFailedUpdate"));
        EXPECT_TRUE(Running());
        EXPECT_EQ(Kill(), 0);
    }
}

// The installer killed between two files leaves a new program beside an old
// data file. The start of that program undoes the install before anything
// else, its check tells it and hands the update over again, which then goes
// in whole; the new program finds nothing more to install.
TEST_F(UpdateProgramTest, AnInstallKilledBetweenTwoFilesIsUndoneAtTheNextStartAndMadeAgain)
{
    Prepare(service());
    // Both programs are the built one: the new one starts it from elsewhere.
    const QString real = env.Path("real/Solvanta");
    QDir().mkpath(env.Path("real"));
    ASSERT_TRUE(QFile::copy(P() + "Solvanta", real));
    const QByteArray newProgram = "#!/bin/sh\n# new\nexec '" + real.toUtf8() + "' \"$@\"\n";
    WriteAll(P() + "zdata.dat", "old data");
    // The hand-off as the program leaves it.
    const QString installer = P() + "Installer/";
    WriteAll(installer + kInstallFilesFolder + "Solvanta", newProgram);
    WriteAll(installer + kInstallFilesFolder + "zdata.dat", "new data");
    WriteAll(installer + kInstallListFile,
             FormatInstallList({{"Solvanta", CrcText(newProgram)}, {"zdata.dat", CrcText("new data")}}));
    WriteAll(installer + "installer.cfg", "v1|service|Solvanta|Solvanta|Solvanta|Solvanta");
    QProcess cut;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Before it keeps the old data file: after the program's swap.
    environment.insert("RJINSTALLER_HALT_AT", "6");
    cut.setProcessEnvironment(environment);
    cut.start(installer + "RJInstaller", {});
    ASSERT_TRUE(PumpUntil(
        [&] { return cut.waitForReadyRead(100) && cut.readAllStandardOutput().contains("halted"); }, 60000));
    ::kill(pid_t(cut.processId()), SIGKILL);
    cut.waitForFinished();
    ASSERT_EQ(ReadAll(P() + "Solvanta"), newProgram);
    ASSERT_EQ(ReadAll(P() + "zdata.dat"), "old data");

    service().update().Setting("url_cgi_gonogo", "{base}/cgi/gonogo.cgi");
    ASSERT_TRUE(service().update().Offer("Solvanta", newProgram.toStdString()));
    ASSERT_TRUE(service().update().Offer("zdata.dat", "new data"));
    Start();
    ASSERT_EQ(WaitForEnd(180000), 0) << CoreLog().toStdString() << InstallLog().toStdString();
    EXPECT_TRUE(InstallLog().contains("Solvanta > -Error-an interrupted install was undone"))
        << InstallLog().toStdString();
    EXPECT_EQ(
        CoreLog().count("-Error-C_RJUpgrade::Update() > the installer did not install the update : interrupted"),
        1);

    ASSERT_TRUE(PumpUntil([this] { return CoreLog().contains("CMD_UPDATE = NO UPDATE"); }, 180000))
        << CoreLog().toStdString() << InstallLog().toStdString();
    EXPECT_EQ(ReadAll(P() + "Solvanta"), newProgram);
    EXPECT_EQ(ReadAll(P() + "zdata.dat"), "new data");
    EXPECT_TRUE(QDir(P()).entryList({"*.rjinst-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(installer + kInstallJournalFile));
    EXPECT_EQ(service().log().RequestsTo("/updates/Solvanta.gz").size(), 1u);
    EXPECT_TRUE(StopStartedProgram());
}

} // namespace
