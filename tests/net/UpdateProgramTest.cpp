// The whole update path with real processes: the built program checks the
// stand-in's update list at start, fetches the new program over verified TLS,
// hands it to the installer stand-in and ends; the installer waits for it,
// puts the new program in place and starts it.
#include "UpdateFixture.h"

#include "base/ConfigFile.h"
#include "platform/Folders.h"
#include "platform/WindowMessages.h"
#include "support/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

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

    void Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SOLVANTA_FRONT_URL", m_front);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_program.setProcessEnvironment(environment);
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

    // Asks the running program to quit (3026) and returns its exit code.
    int Quit()
    {
        EXPECT_EQ(RunProgram("flock", {"-n", plat::RuntimeFolder() + "instance-Solvanta.lock", "true"}).exitCode, 1);
        EXPECT_TRUE(plat::WindowMessages::Post("Solvanta", plat::WindowMessages::kQuit));
        return WaitForEnd(60000);
    }

    bool Running() const { return m_program.state() == QProcess::Running; }
    QString P() const { return env.Home(); }
    QString CoreLog() const { return QString::fromLatin1(ReadAll(P() + "Log/Core.log")); }

    ~UpdateProgramTest() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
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

} // namespace
