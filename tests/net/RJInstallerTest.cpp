// The installer stand-in as a real program: it reads its instructions, waits
// for the program's instance lock (held here by util-linux flock), applies the
// files it was handed all or none, leaves nothing of them behind, writes its
// outcome and starts the program again.
#include "UpdateFixture.h"

#include "base/InstallHandoff.h"
#include "platform/InstanceLock.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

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

    // Puts a file into the installer's folder and names it in the list, with its CRC.
    void Hand(const QString& name, const QByteArray& bytes)
    {
        WriteAll(source + name, bytes);
        handed.append({name, CrcText(bytes)});
        WriteAll(installer + kInstallListFile, FormatInstallList(handed));
    }

    S_RJInstallResult Result() const { return ParseInstallResult(ReadAll(installer + kInstallResultFile)); }

    // Nothing of the update is left for a later run.
    void ExpectNothingLeftOver() const
    {
        EXPECT_FALSE(QFileInfo::exists(source));
        EXPECT_FALSE(QFileInfo::exists(installer + kInstallListFile));
        EXPECT_FALSE(QFileInfo::exists(installer + kInstallJournalFile));
        EXPECT_TRUE(QDir(program).entryList({"*.rjinst-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }

    int Run()
    {
        return RunProgram(installer + "RJInstaller", {}).exitCode;
    }

    QString LockFile() const { return plat::InstanceLock::FilePath("Solvanta"); }

    // util-linux flock holds the program's lock for `seconds`; returns once it is held.
    // Holds the user's lock, or with `lockFile` that one, for `seconds`.
    void HoldLock(QProcess& holder, int seconds, QString lockFile = QString())
    {
        if (lockFile.isEmpty())
            lockFile = LockFile();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(lockFile).path()));
        holder.start("flock", {lockFile, "sleep", QString::number(seconds)});
        ASSERT_TRUE(holder.waitForStarted());
        for (int i = 0; i < 500 && RunProgram("flock", {"-n", lockFile, "true"}).exitCode == 0; ++i)
            QThread::msleep(10);
    }

    // Every file under the program folder with its kind, mode and bytes, but the
    // installer's log and the markers of started programs; with `targetsOnly`
    // also but the Installer folder.
    QMap<QString, QString> Snapshot(bool targetsOnly = false) const
    {
        QMap<QString, QString> files;
        QStringList find{program};
        if (targetsOnly)
            find.append({"-not", "-path", installer.chopped(1) + "*"});
        // The program folder's lock, taken by the installer as by the program, is no target.
        find.append({"-not", "-name", "InstallLog.log", "-not", "-name", "started-*", "-not", "-name",
                     "instance.lock", "-printf", "%P %y %m %s\n"});
        const QStringList lines = QString::fromUtf8(RunProgram("find", find).out).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
            files[line.section(' ', 0, 0)] = line.section(' ', 1) + " " + QString::fromLatin1(ReadAll(program + line.section(' ', 0, 0)).toHex());
        return files;
    }

    QString Started(const QString& name) const { return program + "started-" + name; }

    QString program;
    QString installer;
    QString source;
    QList<S_RJInstallEntry> handed;
};

// Bad instructions and a program that does not end leave every target as it
// was, but the update's files go and the failure waits for the next start:
// the next check fetches the update again.
TEST_F(RJInstallerTest, BadInstructionsTouchNothing)
{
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
        Hand("Solvanta", "new");
        const auto before = Snapshot(true);
        EXPECT_EQ(Run(), 2);
        EXPECT_EQ(Snapshot(true), before);
        EXPECT_FALSE(QFileInfo::exists(Started("Solvanta")));
        ExpectNothingLeftOver();
        EXPECT_FALSE(Result().applied);
        EXPECT_TRUE(Result().reason.startsWith("no valid instructions in ")) << Result().reason.toStdString();
        QFile::remove(installer + kInstallResultFile);
        QDir().mkpath(source);
        handed.clear();
    }
    // The log has the program's line format.
    const QString log = QString::fromLatin1(ReadAll(program + "InstallLog.log"));
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d : RJInstaller > -Error-")
                    .match(log)
                    .hasMatch())
        << log.toStdString();
}

// The program holds the user's lock and the program folder's; a copy started
// from another home holds the latter alone. The installer waits for both.
TEST_F(RJInstallerTest, WaitsForTheProgramToEnd)
{
    for (const QString& lockFile : {LockFile(), program + "instance.lock"}) {
        SCOPED_TRACE(lockFile.toStdString());
        handed.clear();
        Hand("data.bin", "new data");
        QProcess holder;
        HoldLock(holder, 3, lockFile);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(Run(), 0);
        EXPECT_GE(timer.elapsed(), 1000);
        EXPECT_EQ(ReadAll(program + "data.bin"), "new data");
        holder.waitForFinished();
        WriteAll(program + "data.bin", "old data");
    }
}

TEST_F(RJInstallerTest, GivesUpWhenTheProgramDoesNotEnd)
{
    qputenv("RJINSTALLER_WAIT_SECONDS", "2");
    Hand("data.bin", "new data");
    QProcess holder;
    HoldLock(holder, 60);   // killed below; long enough for a slow installer start
    const auto before = Snapshot(true);
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(Snapshot(true), before);
    EXPECT_FALSE(QFileInfo::exists(Started("Solvanta")));
    ExpectNothingLeftOver();
    EXPECT_EQ(Result().reason, "the program did not end in time; nothing changed");
    holder.kill();
    holder.waitForFinished();
}

TEST_F(RJInstallerTest, AppliesTheHandedFilesAndStartsTheProgram)
{
    WriteAll(program + "Solvanta", kOldProgram);
    WriteAll(program + "lib.so", "old library");
    QFile::setPermissions(program + "lib.so", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    Hand("Solvanta", ReadAll(UpdateFixtureFile("new-program.sh")));
    Hand("lib.so", "new library, longer than the old one");
    Hand("added.dat", "added");
    // Not named by the update: never applied.
    WriteAll(source + "stale.dat", "stale");
    WriteAll(source + "setup_x.exe", "a setup");
    WriteAll(source + "folder/inner", "inner");
    QFile::link(source + "added.dat", source + "link");

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(RunProgram("cmp", {UpdateFixtureFile("new-program.sh"), program + "Solvanta"}).exitCode, 0);
    EXPECT_EQ(ReadAll(program + "lib.so"), "new library, longer than the old one");
    EXPECT_EQ(ReadAll(program + "added.dat"), "added");
    EXPECT_EQ(ModeOf(program + "lib.so"), "640");
    EXPECT_EQ(ModeOf(program + "added.dat"), "700");
    for (const char* name : {"stale.dat", "setup_x.exe", "folder", "link", "inner"})
        EXPECT_FALSE(QFileInfo::exists(program + name)) << name;
    ExpectNothingLeftOver();
    EXPECT_TRUE(Result().applied);

    // The new program was started in the program folder.
    const auto marker = WaitForStartMarker(Started("Solvanta"));
    EXPECT_EQ(marker.value("argc"), "0");
    EXPECT_EQ(marker.value("cwd") + "/", QDir(program).canonicalPath() + "/");
}

// An update's files are read one at a time, however many are handed: the
// installer needs the memory of its largest file, not of the whole update.
TEST_F(RJInstallerTest, HoldsOneHandedFileInMemoryAtATime)
{
    constexpr int kFiles = 8;
    constexpr qsizetype kSize = 16 << 20;
    for (int i = 0; i < kFiles; ++i)
        Hand(QString("big%1.dat").arg(i), QByteArray(kSize, char('a' + i)));
    // ASan keeps freed memory aside unless told not to; other builds ignore
    // the option. The installer's peak is read by a small process that starts
    // it: a child of this test would count this test's memory too.
    qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":quarantine_size_mb=0");
    const ProgramResult run = RunPython("import os, sys\n"
                                        "child = os.fork()\n"
                                        "if child == 0:\n"
                                        "    os.execv(sys.argv[1], sys.argv[1:])\n"
                                        "_, status, usage = os.wait4(child, 0)\n"
                                        "print(usage.ru_maxrss)\n"
                                        "sys.exit(os.waitstatus_to_exitcode(status))\n",
                                        {installer + "RJInstaller"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Result().applied);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(ReadAll(program + QString("big%1.dat").arg(i)), QByteArray(kSize, char('a' + i)));
    EXPECT_LT(run.out.trimmed().toLongLong() * 1024, kFiles * kSize / 2) << run.out.toStdString();
}

TEST_F(RJInstallerTest, AFailedFileLeavesEveryTargetAsItWas)
{
    WriteAll(program + "b.dat", "old b");
    WriteAll(program + "zdir/keep", "kept");
    WriteAll(program + "link.dat", "old link");
    struct Case {
        const char* what;
        std::function<void()> hand;
        QString reason;
    };
    const Case cases[] = {
        {"a file where a folder is",
         [this] {
             Hand("a.dat", "new a");
             Hand("b.dat", "new b");
             Hand("zdir", "a file where a folder is");
         },
         "target is not a regular file: " + program + "zdir"},
        {"a file changed after its check",
         [this] {
             Hand("a.dat", "new a");
             Hand("b.dat", "new b");
             WriteAll(source + "b.dat", "new c");
         },
         "bad CRC (" + source + "b.dat)"},
        {"a named file missing",
         [this] {
             Hand("a.dat", "new a");
             QFile::remove(source + "a.dat");
         },
         "not a regular file: " + source + "a.dat"},
        {"a named link",
         [this] {
             Hand("a.dat", "new a");
             Hand("link.dat", "new a");
             QFile::remove(source + "link.dat");
             QFile::link(source + "a.dat", source + "link.dat");
         },
         "not a regular file: " + source + "link.dat"},
        {"no list", [this] { WriteAll(source + "b.dat", "new b"); },
         "no valid list of files in " + installer + kInstallListFile},
        {"a damaged list",
         [this] {
             Hand("b.dat", "new b");
             WriteAll(installer + kInstallListFile, "$00000000 b.dat");
         },
         "no valid list of files in " + installer + kInstallListFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handed.clear();
        QFile::remove(Started("Solvanta"));
        c.hand();
        const auto before = Snapshot(true);
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Snapshot(true), before);
        ExpectNothingLeftOver();
        EXPECT_FALSE(Result().applied);
        EXPECT_EQ(Result().reason, c.reason);
        // The old program is started again all the same.
        EXPECT_EQ(WaitForStartMarker(Started("Solvanta")).value("argc"), "0");
    }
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
        WriteAll(installer + kInstallListFile, ""); // an update of nothing
        EXPECT_EQ(Run(), c.exitCode);
        if (c.started) {
            EXPECT_EQ(WaitForStartMarker(Started(c.started)).value("argc"), "0");
        }
    }
    EXPECT_FALSE(QFileInfo::exists(Started("Solvanta")));
}

} // namespace
