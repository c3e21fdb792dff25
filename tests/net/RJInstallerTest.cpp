// The installer stand-in as a real program: it reads its instructions, waits
// for the program's instance lock (held here by util-linux flock), applies the
// files all or none and starts the program again.
#include "UpdateFixture.h"

#include "platform/Folders.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QByteArray kOldProgram = "#!/bin/sh\nexit 0\n";

class RJInstallerTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        program = env.Home();
        installer = program + "Installer/";
        source = installer + "InstallFiles/";
        QDir().mkpath(source);
        ASSERT_TRUE(QFile::copy(SOLVANTA_RJINSTALLER_EXE, installer + "RJInstaller"));
        ASSERT_TRUE(QFile::copy(UpdateFixtureFile("new-program.sh"), program + "Solvanta"));
        WriteCfg("v1|service|Solvanta|Solvanta|Solvanta|Solvanta");
        qputenv("RJINSTALLER_WAIT_SECONDS", "20");
    }

    void WriteCfg(const QByteArray& line) { WriteAll(installer + "installer.cfg", line); }

    int Run()
    {
        return RunProgram(installer + "RJInstaller", {}).exitCode;
    }

    QString LockFile() const { return plat::RuntimeFolder() + "instance-Solvanta.lock"; }

    // util-linux flock holds the program's lock for `seconds`; returns once it is held.
    void HoldLock(QProcess& holder, int seconds)
    {
        holder.start("flock", {LockFile(), "sleep", QString::number(seconds)});
        ASSERT_TRUE(holder.waitForStarted());
        for (int i = 0; i < 500 && RunProgram("flock", {"-n", LockFile(), "true"}).exitCode == 0; ++i)
            QThread::msleep(10);
    }

    // Every file under the program folder with its kind, mode and bytes, but the
    // installer's log and the markers of started programs.
    QMap<QString, QString> Snapshot() const
    {
        QMap<QString, QString> files;
        const QStringList lines = QString::fromUtf8(
            RunProgram("find", {program, "-not", "-name", "InstallLog.log", "-not", "-name", "started-*", "-printf",
                                "%P %y %m %s\n"})
                .out)
                                      .split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
            files[line.section(' ', 0, 0)] = line.section(' ', 1) + " " + QString::fromLatin1(ReadAll(program + line.section(' ', 0, 0)).toHex());
        return files;
    }

    QString Started(const QString& name) const { return program + "started-" + name; }

    QString program;
    QString installer;
    QString source;
};

TEST_F(RJInstallerTest, BadInstructionsTouchNothing)
{
    WriteAll(source + "Solvanta", "new");
    const QByteArray cases[] = {
        "",
        "v1|service|Solvanta|Solvanta|Solvanta",
        "v2|service|Solvanta|Solvanta|Solvanta|Solvanta",
        "v1|service|Solvanta|../x|Solvanta|Solvanta",
        "v1|service||Solvanta|Solvanta|Solvanta",
        "v1|service|Solvanta|Solvanta|a/b|Solvanta",
        "v1|service|Solvanta|Solvanta|Solvanta|Solvanta\n",
    };
    for (const QByteArray& line : cases) {
        SCOPED_TRACE(line.toStdString());
        if (line.isEmpty())
            QFile::remove(installer + "installer.cfg");
        else
            WriteCfg(line);
        const auto before = Snapshot();
        EXPECT_EQ(Run(), 2);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(QFileInfo::exists(Started("Solvanta")));
    }
    // The log has the program's line format.
    const QString log = QString::fromLatin1(ReadAll(program + "InstallLog.log"));
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d : RJInstaller > -Error-")
                    .match(log)
                    .hasMatch())
        << log.toStdString();
}

TEST_F(RJInstallerTest, WaitsForTheProgramToEnd)
{
    WriteAll(source + "data.bin", "new data");
    QProcess holder;
    HoldLock(holder, 3);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Run(), 0);
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_EQ(ReadAll(program + "data.bin"), "new data");
    holder.waitForFinished();
}

TEST_F(RJInstallerTest, GivesUpWhenTheProgramDoesNotEnd)
{
    qputenv("RJINSTALLER_WAIT_SECONDS", "2");
    WriteAll(source + "data.bin", "new data");
    QProcess holder;
    HoldLock(holder, 60);   // killed below; long enough for a slow installer start
    const auto before = Snapshot();
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(QFileInfo::exists(Started("Solvanta")));
    holder.kill();
    holder.waitForFinished();
}

TEST_F(RJInstallerTest, AppliesTheRegularFilesAndStartsTheProgram)
{
    WriteAll(program + "Solvanta", kOldProgram);
    WriteAll(program + "lib.so", "old library");
    QFile::setPermissions(program + "lib.so", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QFile::copy(UpdateFixtureFile("new-program.sh"), source + "Solvanta");
    WriteAll(source + "lib.so", "new library, longer than the old one");
    WriteAll(source + "added.dat", "added");
    WriteAll(source + "setup_x.exe", "a setup");
    WriteAll(source + "folder/inner", "inner");
    QFile::link(source + "added.dat", source + "link");

    EXPECT_EQ(Run(), 0);
    for (const char* name : {"Solvanta", "lib.so", "added.dat"})
        EXPECT_FALSE(QFileInfo::exists(source + name)) << name;
    EXPECT_EQ(RunProgram("cmp", {UpdateFixtureFile("new-program.sh"), program + "Solvanta"}).exitCode, 0);
    EXPECT_EQ(ReadAll(program + "lib.so"), "new library, longer than the old one");
    EXPECT_EQ(ReadAll(program + "added.dat"), "added");
    EXPECT_EQ(ModeOf(program + "lib.so"), "640");
    EXPECT_EQ(ModeOf(program + "added.dat"), "700");
    // Links, folders and setup programs stay where they are.
    EXPECT_EQ(QDir(source).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"folder", "link", "setup_x.exe"}));
    for (const char* name : {"setup_x.exe", "folder", "link", "inner"})
        EXPECT_FALSE(QFileInfo::exists(program + name)) << name;
    EXPECT_TRUE(QDir(program).entryList({"*.rjinst-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // The new program was started in the program folder.
    const auto marker = WaitForStartMarker(Started("Solvanta"));
    EXPECT_EQ(marker.value("argc"), "0");
    EXPECT_EQ(marker.value("cwd") + "/", QDir(program).canonicalPath() + "/");
}

TEST_F(RJInstallerTest, AFailedFileLeavesEveryTargetAsItWas)
{
    WriteAll(program + "b.dat", "old b");
    WriteAll(program + "zdir/keep", "kept");
    WriteAll(source + "a.dat", "new a");
    WriteAll(source + "b.dat", "new b");
    WriteAll(source + "zdir", "a file where a folder is");
    const auto before = Snapshot();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(QDir(source).entryList(QDir::Files), QStringList({"a.dat", "b.dat", "zdir"}));
    // The old program is started again all the same.
    EXPECT_EQ(WaitForStartMarker(Started("Solvanta")).value("argc"), "0");
}

TEST_F(RJInstallerTest, StartsTheProgramTheInstructionsName)
{
    ASSERT_TRUE(QFile::copy(UpdateFixtureFile("new-program.sh"), program + "Other"));
    struct Case {
        QByteArray line;
        const char* started;
        int exitCode;
    };
    const Case cases[] = {
        {"v1|service|Solvanta|Other| |", "Other", 0},
        {"v1|service|Solvanta|Solvanta|Other|Solvanta", "Other", 0},
        {"v1|service|Solvanta|Solvanta|Missing|Solvanta", nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QFile::remove(Started("Other"));
        WriteCfg(c.line);
        EXPECT_EQ(Run(), c.exitCode);
        if (c.started) {
            EXPECT_EQ(WaitForStartMarker(Started(c.started)).value("argc"), "0");
        }
    }
    EXPECT_FALSE(QFileInfo::exists(Started("Solvanta")));
}

} // namespace
