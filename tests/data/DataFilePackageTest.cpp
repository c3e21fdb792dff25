#include "data/DataFile.h"

#include "DataTestItems.h"
#include "DataTestUtil.h"
#include "ToolTestUtil.h"
#include "base/ConfigFile.h"
#include "base/Utils.h"
#include "data/FileScanner.h"
#include "data/StagedFiles.h"
#include "support/ChangeAtFirstRead.h"
#include "support/DeepPath.h"
#include "support/PlatformSeeds.h"
#include "support/RecordingSink.h"
#include "support/SeenNow.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class DataFilePackageTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        SetTestSpecialFolders(env.Root());
        ASSERT_TRUE(QFile::copy(QStringLiteral(SV_RJTAR_FILE), env.Home() + "libRJTar.so"));
    }

    // The item of the file at `path` as a scan would record it now: its size,
    // date and identity (a path without a file: 1 byte, unknown identity).
    static std::unique_ptr<C_RJDataFile> Item(const QString& path, const QString& version = "2",
                                              quint64 flags = C_RJDataFileInfo::FlagFile)
    {
        struct stat st {};
        if (!StatNow(path, st))
            return Made(path, 1, "d", version, flags);
        return Made(path, st.st_size, C_RJDataFileInfo::ScanDate(st.st_mtim.tv_sec), version, flags);
    }
    // The item of a listing line that gives the file `size` bytes: a restore
    // puts a file of that size alone in place.
    static std::unique_ptr<C_RJDataFile> Listed(const QString& path, qint64 size, const QString& version = "2",
                                                quint64 flags = C_RJDataFileInfo::FlagFile)
    {
        return Made(path, size, "d", version, flags);
    }
    static std::unique_ptr<C_RJDataFile> Made(const QString& path, qint64 size, const QString& date,
                                              const QString& version, quint64 flags)
    {
        auto info = std::make_unique<C_RJDataFileInfo>(path, date, QString::number(size), flags);
        info->version = version;
        info->identity = SeenNow(path);
        return std::make_unique<C_RJDataFile>(std::move(info));
    }
    // The item the scanner makes of `file`, found by walking its folder.
    std::unique_ptr<I_RJData> Scanned(const QString& file)
    {
        ScopedMountsText mounts(("/dev/src " + env.Root().chopped(1) + " ext4 rw 0 0\n").toUtf8());
        WriteAll(env.Path("dossiers.txt"), "RJ\x01\x01"
                                           "0|0|"
                                               + QFile::encodeName(GetDirPart(file)) + "\n");
        C_RJFileScanner scanner;
        scanner.Init(env.Path("dossiers.txt"), env.Path("no-filters"), QString(), true, nullptr);
        scanner.Scan();
        EXPECT_EQ(scanner.GetContainer()->GetCount(), 1u);
        return scanner.GetContainer()->Get(0);
    }

    // A one-entry package made by GNU tar, with the entry's mode and time when given.
    QString GnuPackage(const QByteArray& content, const QString& mode = {}, qint64 mtime = -1)
    {
        const QString dir = env.Path("gnu/");
        WriteAll(dir + "Fic", content);
        const QString pkg = env.Path("gnu.tar");
        QStringList args{"--format=ustar", "-cf", pkg, "-C", dir, "Fic"};
        if (!mode.isEmpty())
            args.prepend("--mode=" + mode);
        if (mtime >= 0)
            args.prepend("--mtime=@" + QString::number(mtime));
        int code = -1;
        ProgramOutput("tar", args, {}, &code);
        EXPECT_EQ(code, 0);
        return pkg;
    }
    // `stat -c '%a %Y'`: the permission bits in octal and the modification time.
    static QByteArray ModeAndTime(const QString& path)
    {
        return ProgramOutput("stat", {"-c", "%a %Y", path}).trimmed();
    }

    // The lines logged at level 1.
    QStringList Errors() const
    {
        QStringList lines;
        for (const auto& [level, text] : log.Entries())
            if (level == 1)
                lines << text;
        return lines;
    }

    RecordingLogger log;
};

TEST_F(DataFilePackageTest, SaveMakesAOneEntryArchive)
{
    QByteArray content(70000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 % 251);
    const QString file = env.Path("Docs/photo.jpg");
    WriteAll(file, content);
    const QString pkg = env.Path("pkg/out.tar");
    QDir().mkpath(env.Path("pkg"));
    ASSERT_TRUE(Item(file)->Save(pkg));
    EXPECT_EQ(ProgramOutput("tar", {"-tf", pkg}), "Fic\n");
    EXPECT_EQ(ProgramOutput("tar", {"--warning=no-alone-zero-block", "-xOf", pkg, "Fic"}), content);

    EXPECT_FALSE(Item(env.Path("missing"))->Save(env.Path("pkg/none.tar")));
    QFile::remove(env.Home() + "libRJTar.so");
    EXPECT_FALSE(Item(file)->Save(env.Path("pkg/nolib.tar")));
}

// The package is a clear copy of the user's file in the temporary folder:
// this user's alone whatever the umask.
TEST_F(DataFilePackageTest, ThePackageIsPrivateWhateverTheUmask)
{
    const QString file = env.Path("Docs/secret.txt");
    WriteAll(file, "root only");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    QDir().mkpath(env.Path("pkg"));
    const mode_t mask = ::umask(0);
    const bool saved = Item(file)->Save(env.Path("pkg/0t"));
    ::umask(mask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ModeAndTime(env.Path("pkg/0t")).split(' ').value(0), "600");
}

TEST_F(DataFilePackageTest, RestoreUnpacksTheEntry)
{
    const QByteArray content = "restored bytes\n";
    const QString pkg = GnuPackage(content);
    const QString root = env.Path("R/");
    const QString own = env.Path("own/dir/a.txt");
    struct Case {
        QString path;
        QString root;
        bool flat;
        QString expected;
    };
    const Case cases[] = {
        {own, "", false, own},
        {own, root, true, root + "a.txt"},
        {own, root, false, root + own.mid(1)},
        {"C:/Docs/a.txt", root, false, root + "C/Docs/a.txt"},
    };
    for (const Case& c : cases) {
        WriteAll(c.expected, "an older file that is replaced");
        EXPECT_EQ(Listed(c.path, content.size())->Restore(pkg, c.root, c.flat), c.expected)
            << c.path.toStdString();
        EXPECT_EQ(ReadAll(c.expected), content);
        EXPECT_EQ(ProgramOutput("cmp", {c.expected, env.Path("gnu/Fic")}), "");
    }
    // Nothing is left beside the targets.
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList({"a.txt"}));
    EXPECT_EQ(QDir(env.Path("own/dir")).entryList(QDir::Files), QStringList({"a.txt"}));
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

TEST_F(DataFilePackageTest, CorruptPackageLeavesTheFileAsItWas)
{
    const QString own = env.Path("own/a.txt");
    WriteAll(own, "precious");
    const QString pkg = env.Path("bad.tar");
    WriteAll(pkg, QByteArray(700, 'x'));
    EXPECT_EQ(Item(own)->Restore(pkg, "", false), QString());
    EXPECT_EQ(ReadAll(own), "precious");
    EXPECT_EQ(QDir(env.Path("own")).entryList(QDir::Files), QStringList({"a.txt"}));
    EXPECT_TRUE(log.Has("-Error-Erreur lors de untar de " + own + " - retry"));
    EXPECT_TRUE(log.Lines().contains("-Error-Erreur lors de untar de " + own));
}

// The listed size is no check of a package that unpacks whole: a file of
// another size than its listing line gives, or whose listed size does not
// read, is put in place with the package's bytes and the mismatch logged. A
// first-version package (the file itself) goes alike.
TEST_F(DataFilePackageTest, AFileOfAnotherSizeThanListedIsPutInPlaceAndLogged)
{
    const QByteArray content = "fifteen bytes!\n";
    const QString tar = GnuPackage(content);
    const QString plain = env.Path("plain");
    WriteAll(plain, content);
    const QString own = env.Path("own/a.txt");
    const auto beside = [&] { return QDir(env.Path("own")).entryList(QDir::Files | QDir::Hidden); };
    for (const QString& listed : {"16", "14", "0", "-15", "99999999999999999999", "n/a"}) {
        for (const QString& version : {"1", "2"}) {
            SCOPED_TRACE((listed + " bytes listed, version " + version).toStdString());
            const auto item = [&] {
                auto info = std::make_unique<C_RJDataFileInfo>(own, "d", listed, C_RJDataFileInfo::FlagFile);
                info->version = version;
                return std::make_unique<C_RJDataFile>(std::move(info));
            };
            WriteAll(own, "kept");
            EXPECT_EQ(item()->Restore(version == "1" ? plain : tar, "", false), own);
            EXPECT_EQ(ReadAll(own), content);
            if (version == "2") {
                WriteAll(own, "kept");
                const auto staged = item()->StageBytes(ReadAll(tar), "", false);
                ASSERT_TRUE(staged);
                EXPECT_TRUE(staged->Put());
                EXPECT_EQ(ReadAll(own), content);
            }
            EXPECT_EQ(beside(), QStringList({"a.txt"}));
            EXPECT_TRUE(log.Has("-Error-C_RJDataFile::Restore() > Taille différente de la liste : " + own
                                + " (15 octets au lieu de " + listed + ")"));
        }
    }
    const qsizetype told = log.Lines().size();
    for (const QString& version : {"1", "2"})
        EXPECT_EQ(Listed(own, content.size(), version)->Restore(version == "1" ? plain : tar, "", false), own);
    EXPECT_EQ(log.Lines().size(), told);
}

// The entry's permission bits and time come back (GNU tar reads and writes
// both); an entry of 0777, as every package had before modes were kept, comes
// back as 0666 less the umask, never as 0777.
TEST_F(DataFilePackageTest, RestoreGivesTheStoredModeAndTime)
{
    const int mask = ProgramOutput("sh", {"-c", "umask"}).trimmed().toInt(nullptr, 8);
    const QString root = env.Path("R/");
    const QString own = env.Path("own/m.txt");
    struct Case {
        const char* mode;
        QString expected;
    } cases[] = {
        {"0600", "600"}, {"0640", "640"}, {"0755", "755"}, {"0777", QString::number(0666 & ~mask, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const QByteArray content = "mode " + QByteArray(c.mode);
        const QString pkg = GnuPackage(content, c.mode, 1700000000);
        for (const QString& target : {own, root + own.mid(1)}) {
            WriteAll(target, "an older file of another mode");
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
            EXPECT_EQ(Listed(own, content.size())->Restore(pkg, target == own ? QString() : root, false), target);
            EXPECT_EQ(ModeAndTime(target), (c.expected + " 1700000000").toUtf8());
            EXPECT_EQ(ReadAll(target), "mode " + QByteArray(c.mode));
        }
    }
}

// A file written ahead of its turn stays under its temporary name, with its
// mode and time already given, until it is put in place; dropped, it leaves
// the target as it was and nothing beside it.
TEST_F(DataFilePackageTest, AStagedFileReachesItsPlaceOnlyWhenPut)
{
    const QString own = env.Path("own/a.txt");
    const QByteArray package = ReadAll(GnuPackage("new content", "0640", 1700000000));
    const auto besideTarget = [&] { return QDir(env.Path("own")).entryList(QDir::Files | QDir::Hidden); };
    WriteAll(own, "old");

    std::unique_ptr<C_RJRestoredFile> staged = Listed(own, 11)->StageBytes(package, "", false);
    ASSERT_TRUE(staged);
    EXPECT_EQ(ReadAll(own), "old");
    const QStringList written = besideTarget();
    ASSERT_EQ(written.size(), 2);
    const QString temporary = env.Path("own/") + (written[0] == "a.txt" ? written[1] : written[0]);
    EXPECT_TRUE(C_RJStagedFiles::IsStagedName(QFile::encodeName(QFileInfo(temporary).fileName())));
    EXPECT_EQ(ReadAll(temporary), "new content");
    EXPECT_EQ(ModeAndTime(temporary), "640 1700000000");

    staged.reset();
    EXPECT_EQ(besideTarget(), QStringList({"a.txt"}));
    EXPECT_EQ(ReadAll(own), "old");

    staged = Listed(own, 11)->StageBytes(package, "", false);
    ASSERT_TRUE(staged);
    EXPECT_TRUE(staged->Put());
    EXPECT_FALSE(staged->Put());   // once only
    EXPECT_EQ(staged->Path(), own);
    EXPECT_EQ(ReadAll(own), "new content");
    EXPECT_EQ(ModeAndTime(own), "640 1700000000");
    staged.reset();
    EXPECT_EQ(besideTarget(), QStringList({"a.txt"}));

    // A damaged package stages nothing.
    EXPECT_FALSE(Item(own)->StageBytes(QByteArray(700, 'x'), "", false));
    EXPECT_EQ(besideTarget(), QStringList({"a.txt"}));
    EXPECT_EQ(ReadAll(own), "new content");
}

// The temporary file is short and lives in the target's folder, so names of
// the longest length restore; nothing is left beside the target.
TEST_F(DataFilePackageTest, LongestNamesRestore)
{
    const QString pkg = GnuPackage("long name\n");
    const QString root = env.Path("R/");
    for (int length : {244, 250, 255}) {
        SCOPED_TRACE(length);
        const QString own = env.Path("own/") + QString(length - 4, QLatin1Char('n')) + ".txt";
        for (const auto& [base, flat] : {std::pair<QString, bool>{QString(), false}, {root, false}, {root, true}}) {
            const QString target =
                base.isEmpty() ? own : flat ? root + GetNamePart(own) : root + own.mid(1);
            EXPECT_EQ(Listed(own, 10)->Restore(pkg, base, flat), target);
            EXPECT_EQ(ProgramOutput("cmp", {target, env.Path("gnu/Fic")}), "");
            EXPECT_EQ(QDir(GetDirPart(target)).entryList(QDir::Files | QDir::Hidden), QStringList({GetNamePart(target)}));
            QFile::remove(target);
        }
    }
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

// Below a chosen folder a link on the way (R/tmp -> elsewhere) refuses the
// file: nothing is written where the link leads. A file's own place goes
// through the links of its owner's folders.
TEST_F(DataFilePackageTest, LinksOnTheWay)
{
    const QString pkg = GnuPackage("through a link?\n");
    const QString root = env.Path("R/");
    const QString elsewhere = env.Path("elsewhere/");
    QDir().mkpath(root);
    QDir().mkpath(elsewhere);
    const QString own = env.Path("own/sub/a.txt");
    const QString first = own.mid(1).section('/', 0, 0);   // "tmp"
    ASSERT_TRUE(QFile::link(elsewhere, root + first));
    EXPECT_FALSE(Item(own)->Exists(root));
    EXPECT_EQ(Listed(own, 16)->Restore(pkg, root, false), QString());
    EXPECT_TRUE(log.Has("-Error-Lien refusé : " + root + first));
    EXPECT_EQ(ProgramOutput("find", {"-P", elsewhere, "-mindepth", "1"}), "");
    EXPECT_TRUE(QFileInfo(root + first).isSymLink());

    // A link to a folder deeper down, and a link where the file goes.
    QFile::remove(root + first);
    QDir().mkpath(root + own.mid(1, own.lastIndexOf('/') - 1));
    QDir(root + GetDirPart(own).mid(1)).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, root + GetDirPart(own).mid(1).chopped(1)));
    EXPECT_EQ(Listed(own, 16)->Restore(pkg, root, false), QString());
    EXPECT_EQ(ProgramOutput("find", {"-P", elsewhere, "-mindepth", "1"}), "");

    // Its own place: through "linked" above the folder chosen for the
    // backup, as its owner made it; not when the link stands below it.
    QDir().mkpath(env.Path("real/sub"));
    ASSERT_TRUE(QFile::link(env.Path("real"), env.Path("linked")));
    const auto item = Listed(env.Path("linked/sub/a.txt"), 16);
    item->SetOwnPlaceBase(env.Path("linked/"));
    EXPECT_EQ(item->Restore(pkg, QString(), false), env.Path("linked/sub/a.txt"));
    EXPECT_EQ(ReadAll(env.Path("real/sub/a.txt")), "through a link?\n");
    ASSERT_TRUE(QFile::remove(env.Path("real/sub/a.txt")));
    const auto below = Listed(env.Path("linked/sub/a.txt"), 16);
    below->SetOwnPlaceBase(env.Root());
    EXPECT_FALSE(below->Exists(QString()));
    EXPECT_EQ(below->Restore(pkg, QString(), false), QString());
    EXPECT_TRUE(log.Has("-Error-Lien refusé : " + env.Path("linked")));
    EXPECT_EQ(QDir(env.Path("real/sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

// Paths deeper than the system takes in one call are saved and restored.
TEST_F(DataFilePackageTest, DeepPathsSaveAndRestore)
{
    const QString relative = DeepFolders(24, 200) + "/deep.bin";
    const QString file = env.Path("tree/") + relative;
    ASSERT_GT(file.toUtf8().size(), 4096);
    QByteArray content(5000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 13 % 251);
    ASSERT_TRUE(WriteDeepFile(env.Path("tree"), relative, content, 1700000000));
    const QString pkg = env.Path("deep.tar");
    ASSERT_TRUE(Item(file)->Save(pkg));
    EXPECT_EQ(ProgramOutput("tar", {"--warning=no-alone-zero-block", "-xOf", pkg, "Fic"}), content);

    const ProgramResult hash = Sha256InDeepFolder(env.Path("tree"), relative, {"deep.bin"});
    ASSERT_TRUE(hash.out.endsWith(" deep.bin\n")) << hash.out.toStdString() << hash.err.toStdString();
    const QString root = env.Path("R/");
    EXPECT_EQ(Listed(file, content.size())->Restore(pkg, root, false), root + file.mid(1));
    EXPECT_TRUE(Item(file)->Exists(root));
    EXPECT_EQ(Sha256InDeepFolder(root + env.Path("tree").mid(1), relative, {"-c", "-"}, hash.out).exitCode, 0);
    RemoveTree(env.Path("tree"));
    EXPECT_EQ(Listed(file, content.size())->Restore(pkg, QString(), false), file);
    EXPECT_EQ(Sha256InDeepFolder(env.Path("tree"), relative, {"-c", "-"}, hash.out).exitCode, 0);
    RemoveTree(root);

    // Back to its own place below a chosen folder that lies that deep itself.
    ASSERT_TRUE(WriteDeepFile(env.Path("tree"), relative, "changed since"));
    const QString base = GetDirPart(GetDirPart(file).chopped(1));
    ASSERT_GT(base.toUtf8().size(), 4096);
    const std::unique_ptr<C_RJDataFile> below = Listed(file, content.size());
    below->SetOwnPlaceBase(base);
    EXPECT_EQ(below->Restore(pkg, QString(), false), file);
    EXPECT_EQ(Sha256InDeepFolder(env.Path("tree"), relative, {"-c", "-"}, hash.out).exitCode, 0);
    RemoveTree(env.Path("tree"));
}

// An item packed in memory holds the bytes Save writes, up to the limit; a
// larger one is left to Save.
TEST_F(DataFilePackageTest, SaveToBytesHoldsWhatSaveWrites)
{
    const qint64 limit = 8192;
    const struct {
        qint64 size;
        bool inMemory;
    } cases[] = {{0, true}, {1, true}, {511, true}, {512, true}, {513, true}, {limit - 1537, true},
                 {limit - 1536, false}, {limit, false}};
    for (const auto& c : cases) {
        const QString file = env.Path(QStringLiteral("src/f%1").arg(c.size));
        WriteAll(file, MixedBytes(int(c.size)));
        ASSERT_EQ(RunProgram("chmod", {"640", file}).exitCode, 0);
        ASSERT_EQ(RunProgram("touch", {"-d", "@1700000000", file}).exitCode, 0);
        const QString tar = env.Path(QStringLiteral("f%1.tar").arg(c.size));
        ASSERT_TRUE(Item(file)->Save(tar)) << c.size;
        QByteArray bytes;
        const std::optional<bool> made = Item(file)->SaveToBytes(bytes, limit);
        ASSERT_EQ(made.has_value(), c.inMemory) << c.size;
        if (made) {
            EXPECT_TRUE(*made) << c.size;
            EXPECT_EQ(bytes, ReadAll(tar)) << c.size;
        }
    }
    // A link found by walking a folder fails as Save fails, with the same log line.
    QDir().mkpath(env.Path("tree"));
    ASSERT_TRUE(QFile::link(env.Path("src/f1"), env.Path("tree/victim.txt")));
    QByteArray bytes;
    EXPECT_EQ(Item(env.Path("tree/victim.txt"))->SaveToBytes(bytes, limit), std::optional<bool>(false));
    EXPECT_TRUE(log.Has("-Error-C_RJDataFile::Save() > Impossible d'ouvrir " + env.Path("tree/victim.txt")));
}

// A file found by walking a folder is saved without following a link (one
// swapped in after the scan); a file chosen by its own path may be a link.
TEST_F(DataFilePackageTest, SaveFollowsALinkOnlyForAFileChosenByItsPath)
{
    WriteAll(env.Path("outside/secret.txt"), "not in the selection");
    QDir().mkpath(env.Path("tree"));
    ASSERT_TRUE(QFile::link(env.Path("outside/secret.txt"), env.Path("tree/victim.txt")));
    EXPECT_FALSE(Item(env.Path("tree/victim.txt"))->Save(env.Path("walked.tar")));
    EXPECT_FALSE(QFile::exists(env.Path("walked.tar")));
    EXPECT_TRUE(log.Has("-Error-C_RJDataFile::Save() > Impossible d'ouvrir " + env.Path("tree/victim.txt")));
    const quint64 chosen = C_RJDataFileInfo::FlagFile | C_RJDataFileInfo::FlagSelectedPath;
    ASSERT_TRUE(Item(env.Path("tree/victim.txt"), "2", chosen)->Save(env.Path("chosen.tar")));
    EXPECT_EQ(ProgramOutput("tar", {"--warning=no-alone-zero-block", "-xOf", env.Path("chosen.tar"), "Fic"}),
              "not in the selection");
}

// Items as the scanner makes them, packed after their path was made to lead
// elsewhere: what it leads to now is never packed, into a file (Save) or into
// memory (SaveToBytes). Links on the way to a folder or file chosen through
// them are no such change.
TEST_F(DataFilePackageTest, AScannedFileIsPackedOnlyWhileItsPathLeadsToTheFileTheScanSaw)
{
    const QString tree = env.Path("tree/");
    const QString outside = env.Path("outside/");
    const QString way = env.Path("way/") + "tree/"; // the tree through a link to its parent
    const auto move = [](const QString& from, const QString& to) {
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    };
    const QByteArray seen = "the file the scan saw";
    const QByteArray renamed = "outside the selection";
    struct Case {
        const char* name;
        QString selected;           // the selection's line, after "0|0|"
        std::function<void()> swap; // between the scan and the packing
        QByteArray packed;          // what is packed; none when nothing is
    } cases[] = {
        {"nothing changed", tree, nullptr, seen},
        {"a folder on the way becomes a link to an outside folder",
         tree,
         [&] {
             move(tree + "sub", outside + "was");
             ASSERT_TRUE(QFile::link(outside + "sub", tree + "sub"));
         },
         {}},
        {"a folder on the way is replaced by another folder",
         tree,
         [&] {
             move(tree + "sub", outside + "was");
             move(outside + "sub", tree + "sub");
         },
         {}},
        {"the file becomes a link to an outside file",
         tree,
         [&] {
             ASSERT_TRUE(QFile::remove(tree + "sub/victim.txt"));
             ASSERT_TRUE(QFile::link(outside + "sub/victim.txt", tree + "sub/victim.txt"));
         },
         {}},
        // Saved by rename: the file now in the folder is a whole version of it.
        {"the file is replaced by another file", tree,
         [&] { move(outside + "sub/victim.txt", tree + "sub/victim.txt"); }, renamed},
        {"a FIFO is put in the file's place",
         tree,
         [&] {
             ASSERT_TRUE(QFile::remove(tree + "sub/victim.txt"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(tree + "sub/victim.txt").constData(), 0600), 0);
         },
         {}},
        {"the folder chosen through a link on its way", way, nullptr, seen},
        {"the file chosen through a link on its way", way + "sub/victim.txt", nullptr, seen},
        {"the file chosen through a link on its way, its folder swapped for a link",
         way + "sub/victim.txt",
         [&] {
             move(tree + "sub", outside + "was");
             ASSERT_TRUE(QFile::link(outside + "sub", tree + "sub"));
         },
         {}},
    };
    ScopedMountsText mounts(("/dev/src " + env.Root().chopped(1) + " ext4 rw 0 0\n").toUtf8());
    ASSERT_TRUE(QFile::link(env.Root(), env.Path("way")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(tree);
        RemoveTree(outside);
        WriteAll(tree + "sub/victim.txt", seen);
        WriteAll(outside + "sub/victim.txt", renamed);
        WriteAll(env.Path("dossiers.txt"), "RJ\x01\x01"
                                           "0|0|"
                                               + c.selected.toUtf8() + "\n");
        C_RJFileScanner scanner;
        scanner.Init(env.Path("dossiers.txt"), env.Path("no-filters"), QString(), true, nullptr);
        scanner.Scan();
        ASSERT_EQ(scanner.GetContainer()->GetCount(), 1u);
        if (c.swap)
            c.swap();
        const std::unique_ptr<I_RJData> item = scanner.GetContainer()->Get(0);
        const QString tar = env.Path("victim.tar");
        QFile::remove(tar);
        const bool packed = !c.packed.isNull();
        EXPECT_EQ(item->Save(tar), packed);
        QByteArray bytes;
        EXPECT_EQ(item->SaveToBytes(bytes, 1 << 20), std::optional<bool>(packed));
        if (packed) {
            EXPECT_EQ(ProgramOutput("tar", {"--warning=no-alone-zero-block", "-xOf", tar, "Fic"}), c.packed);
            EXPECT_EQ(bytes, ReadAll(tar));
        } else {
            EXPECT_FALSE(QFile::exists(tar));
        }
    }
}

// What is done to a scanned file before it is packed, or while it is read:
// whatever it is, the file opened is one whole version, stored with the size
// and date it has then.
struct SinceTheScan {
    const char* name;
    std::function<void(const QString&)> change;
    bool replaces = false; // puts another file at the path: one already open stays the one read
};

std::vector<SinceTheScan> ChangesSinceTheScan()
{
    return {
        {"left alone", [](const QString&) {}},
        {"read", [](const QString& path) { ReadAll(path); }},
        {"appended to",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write("one more line\n"), 14);
         }},
        {"rewritten to the same size", [](const QString& path) { WriteAll(path, "THE FILE THE SCAN SAW\n"); }},
        {"truncated", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 5)); }},
        {"its time changed alone",
         [](const QString& path) {
             ASSERT_EQ(RunProgram("touch", {"-m", "-d", "@1700000001", path}).exitCode, 0);
         }},
        {"replaced by rename",
         [](const QString& path) {
             WriteAll(path + ".new", "saved whole by its editor\n");
             ASSERT_EQ(
                 std::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()),
                 0);
         },
         true},
    };
}

class DataFileChangedTest : public DataFilePackageTest {
protected:
    // Packs the scanned file into a package file (Save), then into memory
    // (SaveToBytes), each through `around`, which applies c.change before or
    // while the packing it is given runs (`whileRead`). The package holds the
    // file opened as it is after the change, the item describes those bytes,
    // and nothing is logged.
    void ExpectStoredAsOpened(const SinceTheScan& c, bool whileRead,
                              const std::function<void(const std::function<void()>&)>& around)
    {
        const QString file = env.Path("tree/log.txt");
        const QByteArray scanned = "the file the scan saw\n";
        for (const bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "into memory" : "into a package file");
            WriteAll(file, scanned);
            ASSERT_EQ(RunProgram("touch", {"-m", "-d", "@1700000000", file}).exitCode, 0);
            const std::unique_ptr<I_RJData> item = Scanned(file);
            ASSERT_TRUE(item);
            const QString tar = env.Path("log.tar");
            QFile::remove(tar);
            QByteArray bytes;
            around([&] {
                if (inMemory)
                    EXPECT_EQ(item->SaveToBytes(bytes, 1 << 20), std::optional<bool>(true));
                else
                    EXPECT_TRUE(item->Save(tar));
            });
            if (!inMemory)
                bytes = ReadAll(tar);
            const bool keptOpen = whileRead && c.replaces;
            const QByteArray now = keptOpen ? scanned : ReadAll(file);
            EXPECT_EQ(RunProgram("tar", {"--warning=no-alone-zero-block", "-xOf", "-", "Fic"}, bytes).out, now);
            struct stat st {};
            ASSERT_TRUE(StatNow(file, st));
            C_RJConfigFile store;
            item->Describe(&store);
            EXPECT_EQ(store.Get("FSIZE"), QString::number(now.size()));
            EXPECT_EQ(store.Get("FDMOD"), C_RJDataFileInfo::ScanDate(keptOpen ? 1700000000 : st.st_mtim.tv_sec));
            EXPECT_EQ(item->GetSize(), now.size());
        }
        EXPECT_EQ(Errors(), QStringList());
    }
};

// Between the scan and the packing (the open finds it so).
TEST_F(DataFileChangedTest, AFileChangedSinceTheScanIsStoredAsOpened)
{
    for (const SinceTheScan& c : ChangesSinceTheScan()) {
        SCOPED_TRACE(c.name);
        ExpectStoredAsOpened(c, false, [&](const std::function<void()>& pack) {
            c.change(env.Path("tree/log.txt"));
            pack();
        });
    }
}

// At the packing's first read, which waits meanwhile: that read is made
// again, and the package holds the open file as the change left it, never a
// mix (a file renamed over it leaves the open one as it was).
TEST_F(DataFileChangedTest, AFileWrittenToWhileItIsReadIsReadAgain)
{
    WriteAll(env.Path("probe"), "a file to watch");
    if (!ChangeAtFirstRead(env.Path("probe"), [] {}).Active())
        GTEST_SKIP() << "fanotify needs CAP_SYS_ADMIN: no read can be held";
    for (const SinceTheScan& c : ChangesSinceTheScan()) {
        SCOPED_TRACE(c.name);
        ExpectStoredAsOpened(c, true, [&](const std::function<void()>& pack) {
            const QString file = env.Path("tree/log.txt");
            ChangeAtFirstRead hook(file, [&] { c.change(file); });
            ASSERT_TRUE(hook.Active());
            pack();
            EXPECT_TRUE(hook.Ran());
        });
    }
}

// A file gone, or no longer a file, since the scan fails its item, logged.
TEST_F(DataFileChangedTest, AFileGoneOrNoLongerAFileFailsItsItem)
{
    const QString file = env.Path("tree/log.txt");
    const struct {
        const char* name;
        std::function<void()> change;
        QString line;
    } cases[] = {
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(file)); },
         "-Error-C_RJDataFile::Save() > Impossible d'ouvrir " + file},
        {"a folder in its place",
         [&] {
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QDir().mkpath(file));
         },
         "-Error-C_RJDataFile::Save() > Fichier remplace depuis l'analyse : " + file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(env.Path("tree"));
        WriteAll(file, "the file the scan saw\n");
        const std::unique_ptr<I_RJData> item = Scanned(file);
        ASSERT_TRUE(item);
        c.change();
        const qsizetype before = log.Lines().size();
        EXPECT_FALSE(item->Save(env.Path("gone.tar")));
        EXPECT_FALSE(QFile::exists(env.Path("gone.tar")));
        QByteArray bytes;
        EXPECT_EQ(item->SaveToBytes(bytes, 1 << 20), std::optional<bool>(false));
        const QStringList lines = log.Lines().mid(before);
        ASSERT_EQ(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith(c.line)) << line.toStdString();
    }
}

// A file written without pause never keeps its size and time for a whole
// read: after the last read, what it read is stored, a prefix of the file,
// described with the size of those bytes and the date the file had when
// that read began; the log says so at level 1, and the item asks for a
// second look.
TEST_F(DataFileChangedTest, AFileWrittenWithoutPauseIsStoredAsThePrefixLastRead)
{
    const QString file = env.Path("tree/busy.log");
    const QByteArray start = QByteArray("a line of a log written without pause\n").repeated(1 << 20);
    WriteAll(file, start);
    const std::unique_ptr<I_RJData> item = Scanned(file);
    ASSERT_TRUE(item);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        QFile out(file);
        if (!out.open(QIODevice::Append | QIODevice::Unbuffered))
            return;
        for (int k = 0; !stop; ++k) {
            out.write("appended line " + QByteArray::number(k) + "\n");
            ++written;
        }
    });
    while (written == 0)
        std::this_thread::yield();
    const QString tar = env.Path("busy.tar");
    const bool saved = item->Save(tar);
    stop = true;
    writer.join();
    ASSERT_TRUE(saved);
    const QByteArray stored = RunProgram("tar", {"--warning=no-alone-zero-block", "-xOf", tar, "Fic"}).out;
    const QByteArray now = ReadAll(file);
    EXPECT_GE(stored.size(), start.size());
    EXPECT_LT(stored.size(), now.size());
    EXPECT_TRUE(now.startsWith(stored));
    EXPECT_EQ(item->GetSize(), stored.size());
    EXPECT_EQ(Errors(),
              QStringList({"-Error-C_RJDataFile::Save() > Fichier modifie pendant la lecture : " + file}));
    const std::optional<S_RJReadStamp> stamp = item->ReadStamp();
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size, stored.size());
}

} // namespace
