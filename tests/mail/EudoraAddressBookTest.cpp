/*
 * Checks how a Eudora address book is packed into a tar archive and put back from one. The tests
 * write a small book, take the list of its files with a scan, and hand that list to the save, so a
 * change made between the two steps can be judged. Archives are listed, read or built with Python
 * and the tar program, independently of the code under test. Failures are judged by what is left
 * on disk as well as by the logged lines: an old archive must be gone, and the book must be as it
 * was.
 */
#include "EudoraTestUtil.h"

#include "base/Shortcuts.h"
#include "mail/Eudora.h"
#include "support/FileSizeLimit.h"
#include "support/NoDacOverride.h"
#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

class EudoraAddressBookTest : public EudoraTest {
protected:
    // Writes the pair NNdbase.txt and NNdbase.toc and the nickname files. The name nodot has no
    // dot, so the save must pass over it. Files already there under other names stay, so a caller
    // that needs a known state clears NickName first.
    void SeedBook()
    {
        Put(base + "NNdbase.txt", "alias bob bob@x\r\n");
        Put(base + "NNdbase.toc", "toc bytes");
        Put(base + "NickName/a.txt", "alias a a@x\r\n");
        Put(base + "NickName/b.txt", "alias b b@x\r\n");
        Put(base + "NickName/nodot", "not matched by *.*");
    }

    // The archive's entries as Python's tarfile lists them, sorted.
    static QString Names(const QString& archive)
    {
        // Sorting makes the text independent of the order in which the save packs its entries.
        // Python prints the list in its own form, such as ['a.txt', 'b.txt'], and trimmed() drops
        // the final newline.
        return QString::fromUtf8(
            RunPython("import sys, tarfile; print(sorted(tarfile.open(sys.argv[1]).getnames()))", {archive}).out.trimmed());
    }

    // The book's files as a scan sees them now.
    C_RJSeenFiles Seen()
    {
        // A failed scan is reported with EXPECT_TRUE because the fatal ASSERT forms cannot be used
        // in a function that returns a value.
        C_RJSeenFiles files;
        EXPECT_TRUE(C_RJEudora::SeeAddressBook(base, files));
        return files;
    }

    static QStringList Files(const QString& folder)
    {
        // The sort is case-sensitive and puts capitals first, so NNdbase.toc comes before a.txt in
        // the expected lists.
        QStringList names = QDir(folder).entryList(QDir::Files);
        names.sort();
        return names;
    }
};

TEST_F(EudoraAddressBookTest, SavePacksTheBookAndItsNicknameFiles)
{
    SeedBook();
    // left by an interrupted save of the old layout: never packed
    Put(GetTmpPath() + "eud_contacts/NNdbase.txt", "stale");
    const QString archive = env.Path("pkg.tar");
    // These bytes are no tar data, so the listing below can succeed only if the save replaced
    // them.
    Put(archive, "old package");
    C_RJEudora eudora;
    ASSERT_TRUE(eudora.SaveEudoraAddressBook(archive, Seen()));
    EXPECT_EQ("['NNdbase.toc', 'NNdbase.txt', 'a.txt', 'b.txt']", Names(archive));
    // With -O, tar writes the entry to its standard output, so the contents are compared without
    // unpacking anything.
    const ProgramResult txt = RunProgram("tar", {"-xOf", archive, "NNdbase.txt"});
    EXPECT_EQ(ReadAll(base + "NNdbase.txt"), txt.out);
    // only the stale folder stays in the temporary folder
    EXPECT_EQ(QStringList{"eud_contacts"}, QDir(GetTmpPath()).entryList({"eud_contacts*"}, QDir::Dirs));
}

// The save packs the files seen, each only as it was seen: one that is
// missing then is left out, one added since is not packed, and one that
// cannot be read or copied now, or was replaced, fails the save and leaves
// no archive.
TEST_F(EudoraAddressBookTest, SavePacksTheFilesSeenOrNothing)
{
    const QString a = base + "NickName/a.txt";
    // The two steps run on either side of the scan: removing the pair before it gives a shorter
    // but valid list, while removing a.txt after it makes the list name a file that is gone, and
    // the save fails. A null step does nothing.
    const struct {
        const char* name;
        std::function<void()> beforeSeeing;
        std::function<void()> afterSeeing;
        const char* names;  // the archive's entries; "" for no archive
        const char* logged; // the failure logged
    } cases[] = {
        {"the pair missing",
         [&] {
             QFile::remove(base + "NNdbase.toc");
             QFile::remove(base + "NNdbase.txt");
         },
         nullptr, "['a.txt', 'b.txt']", nullptr},
        {"a file added since", nullptr, [&] { Put(base + "NickName/c.txt", "new"); },
         "['NNdbase.toc', 'NNdbase.txt', 'a.txt', 'b.txt']", nullptr},
        {"a file that cannot be read", nullptr, [&] { QFile::setPermissions(a, {}); }, "",
         "Impossible de sauver le carnet d'adresses Eudora, impossible de copier "},
        {"a file removed since", nullptr, [&] { QFile::remove(a); }, "",
         "Impossible de sauver le carnet d'adresses Eudora, impossible de copier "},
        {"a file replaced since", nullptr,
         [&] {
             // The new file is renamed over a.txt rather than written into it, so the path then
             // leads to a different file, not to the same one with other contents.
             Put(env.Path("other"), "not the file seen");
             ASSERT_EQ(
                 std::rename(QFile::encodeName(env.Path("other")).constData(), QFile::encodeName(a).constData()),
                 0);
         },
         "", "Impossible de sauver le carnet d'adresses Eudora > Fichier remplace depuis l'analyse : "},
    };
    const QString archive = env.Path("pkg.tar");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a fresh folder; otherwise the c.txt added by one case, or the
        // a.txt made unreadable by another, would carry over. SeedBook() also rewrites the pair
        // removed by the first case.
        RunProgram("rm", {"-rf", base + "NickName"});
        SeedBook();
        if (c.beforeSeeing)
            c.beforeSeeing();
        const C_RJSeenFiles seen = Seen();
        if (c.afterSeeing)
            c.afterSeeing();
        Put(archive, "old package");
        RecordingLogger log;
        bool saved = false;
        {
            // Root can read a file whatever its permission bits, which would let the unreadable
            // a.txt be copied. The scope ends right after the save, before the checks.
            ScopedNoDacOverride asAUser;
            ASSERT_TRUE(asAUser.Dropped());
            saved = C_RJEudora().SaveEudoraAddressBook(archive, seen);
        }
        EXPECT_EQ(saved, *c.names != '\0');
        if (saved) {
            EXPECT_EQ(c.names, Names(archive));
            EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
        } else {
            EXPECT_FALSE(QFile::exists(archive));
            // Keeps only the lines that name a.txt. There must be exactly one, and it must begin
            // with the expected text followed directly by the path; what comes after is left open.
            const QStringList lines = log.Lines().filter(a);
            ASSERT_EQ(1, lines.size()) << log.Lines().join('\n').toStdString();
            EXPECT_TRUE(lines[0].startsWith("-Error-" + QString(c.logged) + a)) << lines[0].toStdString();
        }
        EXPECT_TRUE(QDir(GetTmpPath()).entryList({"eud_contacts*"}, QDir::Dirs).isEmpty());
    }
}

TEST_F(EudoraAddressBookTest, ABookWithoutFilesIsNotSaved)
{
    const QString archive = env.Path("pkg.tar");
    Put(archive, "old package");
    RecordingLogger log;
    // No book was written, so the scan succeeds with an empty list. The save must still remove the
    // old archive when it refuses.
    EXPECT_FALSE(C_RJEudora().SaveEudoraAddressBook(archive, Seen()));
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_EQ(
        log.Lines(),
        QStringList({"-Error-Impossible de sauver le carnet d'adresses Eudora, aucun fichier dans " + base}));
}

// A restore that cannot write the whole book, into a data folder that is
// read-only (its NickName folder is not) or onto a full disk, fails and
// leaves every file of the folder as it was, with nothing added.
TEST_F(EudoraAddressBookTest, AFailedRestoreLeavesTheBookAsItWas)
{
    SeedBook();
    const QString source = env.Path("src/");
    Put(source + "a.txt", "alias a nouveau@x\r\n");
    // Larger than the 100000-byte limit of the full disk case, while the other files stay far
    // below it, so this one is what cannot be written.
    Put(source + "big.txt", QByteArray(300000, 'n'));
    Put(source + "NNdbase.toc", "archived toc");
    Put(source + "NNdbase.txt", "archived txt");
    const QString archive = env.Path("pkg.tar");
    ASSERT_EQ(0,
              RunProgram("tar", {"-cf", archive, "-C", source, "a.txt", "big.txt", "NNdbase.toc", "NNdbase.txt"})
                  .exitCode);
    const QMap<QString, QByteArray> before = ReadTree(base);
    // Lists names besides contents, with folders and hidden entries, so an empty folder or a
    // temporary file left behind would show. The iterator promises no order, hence the sort.
    const auto entries = [&] {
        QStringList all;
        for (QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            all << it.next();
        all.sort();
        return all;
    };
    const QStringList names = entries();
    const struct {
        const char* name;
        std::function<bool()> restore;
    } cases[] = {
        {"a read-only data folder",
         [&] {
             ScopedNoDacOverride asAUser;
             EXPECT_TRUE(asAUser.Dropped());
             QFile::setPermissions(base, QFile::ReadOwner | QFile::ExeOwner);
             const bool restored = C_RJEudora().RestoreEudoraAddressBook(archive);
             // Write permission is given back before the checks and the next case, which would
             // otherwise fail for the wrong reason.
             QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             return restored;
         }},
        {"a full disk",
         [&] {
             return RunWithFileSizeLimit(100000,
                                         [&] { return int(C_RJEudora().RestoreEudoraAddressBook(archive)); })
                    != 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.restore());
        EXPECT_EQ(ReadTree(base), before);
        EXPECT_EQ(entries(), names);
    }
    // The same archive, where it can be written.
    ASSERT_TRUE(C_RJEudora().RestoreEudoraAddressBook(archive));
    // Loose files go to NickName and the pair to the data folder itself. This success also shows
    // that the two failures above came from the disk conditions and not from the archive.
    EXPECT_EQ(ReadAll(base + "NickName/big.txt"), QByteArray(300000, 'n'));
    EXPECT_EQ(ReadAll(base + "NNdbase.txt"), "archived txt");
}

TEST_F(EudoraAddressBookTest, RestorePutsThePairBackInTheDataFolder)
{
    SeedBook();
    const QString archive = env.Path("pkg.tar");
    C_RJEudora eudora;
    ASSERT_TRUE(eudora.SaveEudoraAddressBook(archive, Seen()));
    const QByteArray txt = ReadAll(base + "NNdbase.txt");
    Put(base + "NNdbase.txt", "changed since");
    QFile::remove(base + "NickName/a.txt");
    ASSERT_TRUE(eudora.RestoreEudoraAddressBook(archive));
    EXPECT_EQ(txt, ReadAll(base + "NNdbase.txt"));
    EXPECT_EQ(QByteArray("toc bytes"), ReadAll(base + "NNdbase.toc"));
    // a.txt is back from the archive, and nodot, which was never packed, shows that a restore adds
    // to NickName without emptying it.
    EXPECT_EQ((QStringList{"a.txt", "b.txt", "nodot"}), Files(base + "NickName"));
}

// An NNdbase.toc alone is not taken for a pair: the restore succeeds, leaves both files of the
// data folder, and puts the archived one in NickName like any other entry.
TEST_F(EudoraAddressBookTest, ArchiveWithoutTheTextFileLeavesTheBookAlone)
{
    Put(base + "NNdbase.txt", "own txt");
    Put(base + "NNdbase.toc", "own toc");
    const QString source = env.Path("src/");
    Put(source + "NNdbase.toc", "archived toc");
    Put(source + "a.txt", "a");
    const QString archive = env.Path("pkg.tar");
    ASSERT_EQ(0, RunProgram("tar", {"-cf", archive, "-C", source, "NNdbase.toc", "a.txt"}).exitCode);
    C_RJEudora eudora;
    ASSERT_TRUE(eudora.RestoreEudoraAddressBook(archive));
    EXPECT_EQ(QByteArray("own txt"), ReadAll(base + "NNdbase.txt"));
    EXPECT_EQ(QByteArray("own toc"), ReadAll(base + "NNdbase.toc"));
    EXPECT_EQ((QStringList{"NNdbase.toc", "a.txt"}), Files(base + "NickName"));
}

TEST_F(EudoraAddressBookTest, FailuresAreLogged)
{
    C_RJEudora eudora;
    const QString archive = env.Path("pkg.tar");
    // A tar header fills a 512-byte block, which this text is too short for, so unpacking fails.
    Put(archive, "not a tar archive, long enough to hold no valid header at all");
    {
        RecordingLogger log;
        EXPECT_FALSE(eudora.RestoreEudoraAddressBook(archive));
        EXPECT_TRUE(log.Has("RestoreEudoraAddressBook -> Unable to unpack"));
    }
    const C_RJSeenFiles seen = Seen();
    // The save and the restore find the data folder through this command line, which now names a
    // folder that does not exist. Seen() was given base directly.
    SeedCommandLine("/opt/eudora/Eudora.exe " + base + "gone");
    RecordingLogger log;
    EXPECT_FALSE(eudora.SaveEudoraAddressBook(archive, seen));
    EXPECT_FALSE(QFile::exists(archive));
    // The archive no longer exists here, yet the line logged is about the base folder, so that
    // folder is looked up first.
    EXPECT_FALSE(eudora.RestoreEudoraAddressBook(archive));
    EXPECT_EQ((QStringList{"-Error-Unable to save Eudora address book",
                           "-Error-C_RJEudora::RestoreEudoraAddressBook -> Unable to find Eudora base folder"}),
              log.Lines());
}

}  // namespace
