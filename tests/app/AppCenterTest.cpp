/*
 * Tests how the application centre picks, protects, cleans and switches its working folders. Most
 * tests start the centre in the fixture's own environment, call SetTmpPath and then compare the
 * reported paths, the files on disk and the log. The marker file ties them together: a filled
 * folder is accepted as the temporary folder, and cleaned when it is left, only if it carries the
 * marker. TmpParentRefusal is tested beside SetTmpPath, since it judges a parent folder before its
 * "Tmp/" exists.
 */
#include "CentreFixture.h"

#include "app/TmpFolder.h"
#include "base/Shortcuts.h"
#include "data/StringFile.h"
#include "support/PlatformSeeds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <iostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// QFileInfo also reports what the current user may do, as separate User flags. Masking them out
// leaves the nine owner, group and other bits, so a result can be compared with an exact mode.
QFile::Permissions ModeOf(const QString& path)
{
    return QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

void Touch(const QString& path)
{
    WriteAll(path, "x");
}

} // namespace

// Covers backslashes, a slash that is already there and must not be doubled, a missing one, and
// the empty path, which becomes the root.
TEST(NormalizeDirPath, TurnsBackslashesAndEndsWithSlash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\a\\b", "C:/a/b/"}, {"/a/b/", "/a/b/"}, {"/a/b", "/a/b/"}, {"", "/"}};
    for (const auto& [in, out] : cases) {
        QString path = QString::fromLatin1(in);
        NormalizeDirPath(path);
        EXPECT_EQ(path, QString::fromLatin1(out)) << in;
    }
}

TEST_F(CentreTest, StartGivesTheFoldersAndNamesEachPrivate)
{
    StartCentre();
    const QString home = env.Home();
    EXPECT_EQ(GetInstallPath(), home);
    EXPECT_EQ(GetTmpPath(), home + "Tmp/");
    EXPECT_EQ(GetBackupPath(), home + "Tmp/Backup/");
    EXPECT_EQ(GetPqtPath(), home + "Tmp/pqt/");
    EXPECT_EQ(center->GetDownloadPath(), home + "Tmp/Download/");
    EXPECT_EQ(center->GetLogPath(), home + "Log/");
    EXPECT_EQ(GetInstallerPath(), home + "Installer/");
    EXPECT_EQ(GetUserDataPath(), DataFolder());
    EXPECT_EQ(GetLogsPath(), DataFolder() + "logs/");
    EXPECT_EQ(center->GetDataPrefix(), ":/Data/");
    EXPECT_EQ(GetAppName(), "Solvanta");
    EXPECT_EQ(GetExeName(), "Solvanta");
    EXPECT_EQ(GetServiceExeName(), "Solvanta");
    EXPECT_EQ(GetVersion(), "4.0.6.1199");
    EXPECT_EQ(GetReleaseId(), "KTPR7HV4_0_0");
    // Each folder must exist right after the start and be open to its owner alone, 0700. The
    // installer folder is the exception checked below: its path is known, but it is not created.
    for (const QString& folder : {GetUserDataPath(), GetTmpPath(), GetBackupPath(), center->GetLogPath(),
                                  center->GetDownloadPath(), GetPqtPath(), GetLogsPath()}) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_EQ(ModeOf(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) << folder.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(GetInstallerPath()));
    EXPECT_TRUE(IsMarkedTmpFolder(GetTmpPath()));
    EXPECT_NE(center->GetReportManager(), nullptr);
}

TEST_F(CentreTest, DangerousTemporaryFoldersAreRefusedAndNothingIsDeleted)
{
    // A mount point of its own, from the mount table.
    const QString mount = env.Path("mnt/");
    // The mount point is an ordinary folder; only the table text in the next statement makes it
    // one. The table names it without the trailing slash, hence chopped(1).
    QDir().mkpath(mount);
    const ScopedMountsText mounts("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + mount.chopped(1).toUtf8() + " ext4 rw 0 0\n");
    const QString unmarked = env.Path("busy/");
    Touch(unmarked + "mine.txt");
    StartCentre();
    const QString parentOfProgram = QFileInfo(env.Home().chopped(1)).path() + "/";
    // The home folder appears with and without its trailing slash, so the refusal must not depend
    // on the spelling. `unmarked` is refused for its content: it holds a file and no marker.
    const QString refused[] = {QStringLiteral("/"), env.UserHome(), env.UserHome().chopped(1), env.Home(),
                               DataFolder(), Documents(), parentOfProgram, QStringLiteral("relative/tmp/"),
                               unmarked, mount};
    // Something of the user's in each, so that any removal shows.
    for (const QString& folder : refused) {
        // The root is left out so that the test writes nothing there, and the relative path
        // because it would depend on the working directory. The check after the switches expects
        // keep.txt in the other folders, so they have to exist by now.
        if (folder.startsWith('/') && folder != "/" && QFileInfo(folder).isDir())
            Touch(folder + "keep.txt");
    }
    // A refusal must leave the folder in use unchanged, so the same value is expected after each
    // attempt.
    const QString before = GetTmpPath();
    for (const QString& folder : refused) {
        center->SetTmpPath(folder);
        EXPECT_EQ(GetTmpPath(), before) << folder.toStdString();
    }
    for (const QString& folder : refused) {
        if (folder.startsWith('/') && folder != "/") {
            EXPECT_TRUE(QFile::exists(folder + "keep.txt")) << folder.toStdString();
        }
    }
    EXPECT_TRUE(QFile::exists(unmarked + "mine.txt"));
    // A marker left behind by a refusal would make the folder acceptable, and open to cleaning,
    // the next time.
    EXPECT_FALSE(QFile::exists(unmarked + kTmpMarkerName));
    EXPECT_GE(CoreLog().count("-Error-C_RJAppCenter::SetTmpPath() > refused "), 9) << CoreLog().toStdString();
}

// Fills the old folder with the program's files and with lookalikes, switches away and checks
// which remain. Names of 'S' plus digits, with or without ".idx", and the three subfolders go;
// "Sx", "S1.tmp", the journal files and the user's file stay.
TEST_F(CentreTest, SwitchingCleansOnlyTheProgramsOwnContent)
{
    StartCentre();
    const QString old = GetTmpPath();
    const QString outside = env.Path("outside/");
    Touch(outside + "precious.txt");
    for (const char* name : {"Backup/a/b.tar", "Download/x", "pqt/p.gz", "S0", "S0.idx", "S12", "journal",
                             "journal.idx", "user.txt", "Sx", "S1.tmp"})
        Touch(old + name);
    // Cleaning has to remove the link itself. If it followed the link, precious.txt outside the
    // temporary folder would be lost.
    ASSERT_TRUE(QFile::link(outside.chopped(1), old + "Backup/link"));

    // Given without a trailing slash on purpose; the centre must report it with one.
    const QString chosen = env.Path("chosen");
    center->SetTmpPath(chosen);
    EXPECT_EQ(GetTmpPath(), chosen + "/");
    EXPECT_EQ(GetBackupPath(), chosen + "/Backup/");
    EXPECT_TRUE(IsMarkedTmpFolder(chosen + "/"));
    for (const char* sub : {"Backup", "Download", "pqt"})
        EXPECT_TRUE(QFileInfo(chosen + "/" + sub).isDir()) << sub;

    for (const char* gone : {"Backup", "Download", "pqt", "S0", "S0.idx", "S12"})
        EXPECT_FALSE(QFileInfo::exists(old + gone)) << gone;
    for (const char* kept : {"journal", "journal.idx", "user.txt", "Sx", "S1.tmp"})
        EXPECT_TRUE(QFile::exists(old + kept)) << kept;
    EXPECT_TRUE(QFile::exists(outside + "precious.txt"));

    {
        // The inner scope ends the list's life before the folder is switched again.
        StringFile list(true);
        list.Add(QStringLiteral("x"));
        EXPECT_TRUE(QFile::exists(GetTmpPath() + "S0")) << "temporary lists follow the chosen folder";
    }

    // The same folder again: nothing is cleaned.
    Touch(GetBackupPath() + "in-use");
    // Spelled with the slash this time, so the comparison with the folder in use has to work on
    // the normalized path. Treating it as a switch would clean "in-use" away.
    center->SetTmpPath(chosen + "/");
    EXPECT_TRUE(QFile::exists(GetBackupPath() + "in-use"));

    // Back to a marked folder that holds files: accepted.
    center->SetTmpPath(old);
    EXPECT_EQ(GetTmpPath(), old);
    // Leaving the chosen folder cleans it as well, which shows that it was marked when it was
    // taken.
    EXPECT_FALSE(QFileInfo::exists(chosen + "/Backup/in-use"));
}

// A folder chosen to hold the temporary folder ("Tmp/" inside it) is judged
// before anything is made: the root, a protected folder or a parent of one,
// a path that is or lies below a file, and a name with a line break or a NUL
// are refused; the program folder, whose "Tmp/" is the default, a drive of its
// own and folders of the user's are taken. Nothing is created either way.
TEST_F(CentreTest, ChosenParentsOfTheTemporaryFolderAreJudgedBeforeAnythingIsMade)
{
    const QString mount = env.Path("mnt/");
    QDir().mkpath(mount);
    const ScopedMountsText mounts("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + mount.chopped(1).toUtf8()
                                  + " ext4 rw 0 0\n");
    StartCentre();
    // Three starting points: a plain file where a folder is expected, a user's folder without
    // "Tmp/", and one whose "Tmp/" is filled but unmarked.
    Touch(env.Path("file"));
    Touch(env.Path("work/notes.txt"));
    Touch(env.Path("busy/Tmp/mine.txt"));
    const struct {
        QString parent;
        bool taken;
    } cases[] = {
        {"/", false},
        {env.Path(""), false}, // holds the program folder and home
        {env.UserHome(), false},
        {Documents(), false},
        {DataFolder(), false},
        {env.Path("file/"), false},
        {env.Path("file/below/"), false},
        {"relative/", false},
        {env.Path("busy/"), false},                  // its "Tmp/" holds files and no marker
        {env.Path("bad\nuse_http_proxy=0/"), false}, // the settings could not keep it
        {env.Path("work\r/"), false},
        {env.Path("work") + QChar(0) + "/", false}, // the system would take "work"
        {env.Home(), true},
        {env.Path("work/"), true},
        {env.Path("new/deeper/"), true},
        {env.UserHome() + "projets/", true},
        {mount, true},
    };
    // The list protects its folders and their parents, not everything below them: the home folder
    // is refused while "projets/" inside it is taken.
    const QStringList guarded = TmpProtectedFolders(*center);
    const QString ownDefault = env.Home() + "Tmp/";
    for (const auto& c : cases) {
        // An empty string means the parent is accepted; otherwise it holds the reason, which is
        // printed when a case fails.
        const QString refusal = TmpParentRefusal(c.parent, guarded, ownDefault);
        EXPECT_EQ(refusal.isEmpty(), c.taken) << c.parent.toStdString() << ": " << refusal.toStdString();
    }
    // Covers refused and accepted parents alike. For "new/deeper/" even the first missing level
    // must not have been made.
    for (const QString& made : {env.Path("Tmp"), env.UserHome() + "Tmp", env.Path("new"), env.Path("work/Tmp")})
        EXPECT_FALSE(QFileInfo::exists(made)) << made.toStdString();
}

// Another user must neither read the working files nor put files of their
// own in their place: a temporary folder of another user or one others may
// write in, or one inside such a folder, is refused as the chosen folder and
// as the stored one, and nothing is made or marked in it. What is taken is
// made 0700 whatever the umask; the program folder's own "Tmp/" stays the
// program's and is made private again.
TEST_F(CentreTest, ATemporaryFolderOthersCanReachIsRefused)
{
    // With a umask of 0 no permission bits are held back from new folders, so a mode of 0700 found
    // later must come from the program itself. The old mask is put back at the end.
    const mode_t mask = ::umask(0);
    StartCentre();
    const QString ownDefault = GetTmpPath();
    const QStringList guarded = TmpProtectedFolders(*center);
    const struct Case {
        const char* name;
        mode_t parentMode;
        mode_t tmpMode;  // 0: no "Tmp/" yet
        bool foreignTmp; // "Tmp/" made by another user
        bool taken;
    } cases[] = {
        {"the user's own folders", 0755, 0700, false, true},
        {"the user's own folder, no Tmp yet", 0755, 0, false, true},
        {"Tmp open to the group", 0755, 0770, false, false},
        {"Tmp open to all", 0755, 0757, false, false},
        {"in a folder open to the group", 0775, 0, false, false},
        {"in a folder open to all, sticky", 01777, 0, false, false},
        {"Tmp of another user in a shared folder", 01777, 0777, true, false},
        {"Tmp of another user, closed", 0755, 0700, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only root may give a folder away, so these two cases run only then. The skip comes
        // before `n` is raised, so the first case is always "p1/", which the end of the test uses
        // again.
        if (c.foreignTmp && ::geteuid() != 0) {
            std::cout << "skipped: " << c.name << " (giving a folder to another user needs root)\n";
            continue;
        }
        const QString parent = env.Path(QStringLiteral("p%1/").arg(++n));
        const QString tmp = parent + "Tmp/";
        ASSERT_TRUE(QDir().mkpath(parent));
        // Set explicitly, because mkpath takes no mode and the case depends on the exact bits,
        // including the sticky one.
        ASSERT_EQ(::chmod(QFile::encodeName(parent).constData(), c.parentMode), 0);
        if (c.tmpMode) {
            ASSERT_TRUE(QDir().mkpath(tmp));
            ASSERT_EQ(::chmod(QFile::encodeName(tmp).constData(), c.tmpMode), 0);
            if (c.foreignTmp)
                ASSERT_EQ(::chown(QFile::encodeName(tmp).constData(), 65534, 65534), 0);
        }
        // Both ways in must agree: the parent judged before anything is made, and the complete
        // path handed to SetTmpPath.
        const QString refusal = TmpParentRefusal(parent, guarded, ownDefault);
        EXPECT_EQ(refusal.isEmpty(), c.taken) << refusal.toStdString();
        center->SetTmpPath(tmp);
        EXPECT_EQ(GetTmpPath() == tmp, c.taken);
        if (c.taken) {
            for (const QString& folder : {tmp, GetBackupPath(), center->GetDownloadPath(), GetPqtPath()})
                EXPECT_EQ(ModeOf(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                    << folder.toStdString();
            // Back to the default, so that each case starts from the same folder and a refusal can
            // be seen as no change.
            center->SetTmpPath(ownDefault);
        } else {
            // A refused folder must get neither the marker nor a subfolder, whether or not "Tmp/"
            // existed before.
            EXPECT_FALSE(QFileInfo::exists(tmp + kTmpMarkerName));
            EXPECT_FALSE(QFileInfo::exists(tmp + "Backup"));
        }
    }
    EXPECT_EQ(GetTmpPath(), ownDefault);
    // Four refused cases run without root: two with an open "Tmp/" and two with an open parent.
    // The two with a foreign owner add to the count only as root.
    EXPECT_GE(CoreLog().count("-Error-C_RJAppCenter::SetTmpPath() > refused "), 4) << CoreLog().toStdString();

    // Opens the default folder to all, then leaves and returns. The detour makes the return a real
    // switch, not a repeat of the folder in use; "p1/Tmp/" was accepted in the first case.
    ASSERT_EQ(::chmod(QFile::encodeName(ownDefault).constData(), 0777), 0);
    center->SetTmpPath(env.Path("p1/Tmp/"));
    center->SetTmpPath(ownDefault);
    EXPECT_EQ(GetTmpPath(), ownDefault);
    EXPECT_EQ(ModeOf(ownDefault), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::umask(mask);
}

// Both names are ones a marked folder would lose, so only the missing marker can save them here.
TEST(CleanTmpFolder, LeavesAnUnmarkedFolderAlone)
{
    TempEnv env;
    const QString folder = env.Path("plain/");
    Touch(folder + "Backup/f");
    Touch(folder + "S0");
    CleanTmpFolder(folder);
    EXPECT_TRUE(QFile::exists(folder + "Backup/f"));
    EXPECT_TRUE(QFile::exists(folder + "S0"));
}

// Four threads read the paths while the main thread switches 1000 times between two folders. A
// reader may get the old or the new folder, but never a mixture or an empty string.
TEST_F(CentreTest, ReadersSeeWholeFoldersDuringSwitches)
{
    StartCentre();
    const QString a = env.Path("a/");
    const QString b = env.Path("b/");
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const QString tmp = GetTmpPath();
                const QString backup = GetBackupPath();
                // The two paths are read by separate calls and a switch may fall between them, so
                // each is checked on its own and not against the other. The default is allowed
                // because readers may run before the first switch.
                if ((tmp != a && tmp != b && tmp != env.Home() + "Tmp/")
                    || (backup != a + "Backup/" && backup != b + "Backup/" && backup != env.Home() + "Tmp/Backup/"))
                    ++bad;
            }
        });
    }
    // Even steps choose `b` and odd ones `a`, so the last step, 999, leaves `a`, as checked at the
    // end.
    for (int i = 0; i < 1000; ++i)
        center->SetTmpPath(i % 2 ? a : b);
    // Must be set before the joins, since the readers loop until they see it.
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(GetTmpPath(), a);
}
