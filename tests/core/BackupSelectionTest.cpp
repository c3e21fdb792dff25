// What a backup takes of the selection, against the service stand-in: a
// selected file that cannot be examined is a failed item, never a silent gap,
// a path that leads elsewhere between the scan and the read stores nothing
// of what it leads to, and extension rules take or leave out a file whatever
// the letter case of its extension. What the service holds is rebuilt with
// outside tools (openssl, gzip, GNU tar).
#include "BackupFixture.h"
#include "support/NoDacOverride.h"
#include "support/RecordingSink.h"

#include <QMap>
#include <QRegularExpression>

namespace {

class BackupSelectionTest : public BackupTest {
protected:
    // Every file the service holds, rebuilt by backup_rebuild.py: its path
    // and its content.
    QMap<QString, QByteArray> Stored()
    {
        const QString root = env.Path("rebuilt");
        RemoveTree(root);
        const ProgramResult rebuilt = RunPython(
            ReadAll(qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/core/backup_rebuild.py"),
            {Folder(), kKey1, kKey2, root});
        EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
        return ReadTree(root);
    }
    // A fresh tree for each case of a table, so that no case finds the files
    // of another stored already.
    void NewTree(int n)
    {
        tree = env.Path(QStringLiteral("tree%1/").arg(n));
        QDir().mkpath(tree);
    }
    // The run's item lines ("1|", "2|", "7|"), sorted.
    QStringList ItemLines(int action)
    {
        QStringList items = SentJournal(action).filter(QRegularExpression("^[127]\\|"));
        items.sort();
        return items;
    }
    // The selection file with these lines (paths), without the tree's line.
    void SelectLines(const QStringList& paths)
    {
        QByteArray text("RJ\x01\x01");
        for (const QString& p : paths)
            text += "0|0|" + p.toUtf8() + "\n";
        WriteAll(Data() + "dossiers.txt", text);
    }
};

// A folder of mode 0644 lists its names, but none of its entries can be
// examined (read as a user: root's read capabilities dropped). Each of its
// files is a failed item and the run ends with 1, also when nothing else is
// selected; once the folder is searchable again, the next backup stores them.
TEST_F(BackupSelectionTest, FilesThatCanBeListedButNotExaminedAreFailedItems)
{
    struct Case {
        const char* name;
        bool besides;   // a readable file beside the closed folder
        bool byOwnPath; // the two files selected by their own paths
    } cases[] = {
        {"the closed folder alone", false, false},
        {"beside a readable file", true, false},
        {"each file selected by its own path", false, true},
    };
    int action = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTree(action);
        Put("closed/a.txt", Text(3000, 1));
        Put("closed/b.bin", Random(2000, 2));
        if (c.besides)
            Put("ok.txt", Text(100, 3));
        if (c.byOwnPath)
            SelectLines({tree + "closed/a.txt", tree + "closed/b.bin"});
        else
            Select();
        ASSERT_EQ(RunProgram("chmod", {"0644", tree + "closed"}).exitCode, 0);
        {
            ScopedNoDacOverride asAUser;
            ASSERT_TRUE(asAUser.Dropped());
            Backup();
        }
        ASSERT_EQ(RunProgram("chmod", {"0755", tree + "closed"}).exitCode, 0);
        EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
        EXPECT_TRUE(gui.Sent().contains("13[22]"));
        QStringList expected{"7|" + Key("closed/a.txt"), "7|" + Key("closed/b.bin")};
        if (c.besides)
            expected.prepend("1|" + Key("ok.txt"));
        EXPECT_EQ(ItemLines(++action), expected);

        TakeManifest();
        Backup();
        EXPECT_EQ(EndWord(), "BACKUP_END");
        expected = QStringList{"1|" + Key("closed/a.txt"), "1|" + Key("closed/b.bin")};
        EXPECT_EQ(ItemLines(++action), expected);
        CheckRebuild(env.Path("rebuilt"));
    }
}

// A ticked folder renamed, one on a disk not plugged in and a ticked file
// removed are each a failed item of the run, which ends with errors, also
// when nothing else is stored; an empty ticked folder is no such item. The
// folder found again is stored by the next run, with the selection unchanged.
TEST_F(BackupSelectionTest, TickedFoldersAndFilesThatAreNotThereFailTheRun)
{
    const struct {
        const char* name;
        bool besides; // a ticked folder that is there
    } cases[] = {{"beside a folder that is there", true}, {"alone", false}};
    int action = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewTree(action);
        Put("docs/a.txt", Text(3000, 1));
        Put("empty/.keep", "");
        ASSERT_TRUE(QFile::remove(tree + "empty/.keep"));
        Put("photos/p.jpg", Random(2000, 2));
        QStringList ticked{tree + "photos/", tree + "gone.txt", "/media/unplugged/disk/", tree + "empty/"};
        if (c.besides)
            ticked.prepend(tree + "docs/");
        SelectLines(ticked);
        const QByteArray selection = ReadAll(Data() + "dossiers.txt");
        ASSERT_TRUE(QDir().rename(tree + "photos", tree + "photos-renamed"));
        RecordingLogger log;
        Backup();
        EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
        EXPECT_TRUE(gui.Sent().contains("13[22]"));
        QStringList expected{"7|0|0|/media/unplugged/disk", "7|" + Key("gone.txt"), "7|" + Key("photos")};
        if (c.besides)
            expected.prepend("1|" + Key("docs/a.txt"));
        EXPECT_EQ(ItemLines(++action), expected);
        EXPECT_TRUE(log.Has(" introuvable : " + tree + "photos"));
        EXPECT_TRUE(log.Has(" introuvable : " + tree + "gone.txt"));

        ASSERT_TRUE(QDir().rename(tree + "photos-renamed", tree + "photos"));
        Backup();
        EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
        EXPECT_EQ(ItemLines(++action).filter("|" + tree + "photos"), QStringList{"1|" + Key("photos/p.jpg")});
        EXPECT_EQ(ReadAll(Data() + "dossiers.txt"), selection);
    }
}

// Between the end of the scan and the read (the compare step starts then), a
// file's path is made to lead elsewhere. The read proves that it opened the
// file in the folder the scan saw: what a link now leads to is never stored,
// the item fails. A file renamed over the scanned one in that folder is the
// file now there, stored whole. A folder chosen through a link on its way is
// no such change.
TEST_F(BackupSelectionTest, APathThatLeadsElsewhereSinceTheScanStoresNothingOfWhereItLeads)
{
    const QString outside = env.Path("outside/");
    const QByteArray secret = "outside the selection, never to be stored\n";
    struct Case {
        const char* name;
        std::function<void(BackupSelectionTest&)> swap; // run when the compare starts
        bool viaLink;                                   // the tree selected through a link on its way
        bool fails;
        bool replaced = false; // the file now at the path is another whole file
    } cases[] = {
        {"a folder on the way becomes a link to an outside folder",
         [&](BackupSelectionTest& t) {
             ASSERT_EQ(std::rename(QFile::encodeName(t.tree + "sub").constData(),
                                   QFile::encodeName(outside + "sub-was").constData()),
                       0);
             ASSERT_TRUE(QFile::link(outside + "sub", t.tree + "sub"));
         },
         false, true},
        {"a folder on the way is replaced by another folder",
         [&](BackupSelectionTest& t) {
             ASSERT_EQ(std::rename(QFile::encodeName(t.tree + "sub").constData(),
                                   QFile::encodeName(outside + "sub-was").constData()),
                       0);
             ASSERT_EQ(std::rename(QFile::encodeName(outside + "sub").constData(),
                                   QFile::encodeName(t.tree + "sub").constData()),
                       0);
         },
         false, true},
        {"the file itself becomes a link to an outside file",
         [&](BackupSelectionTest& t) {
             ASSERT_TRUE(QFile::remove(t.tree + "sub/victim.txt"));
             ASSERT_TRUE(QFile::link(outside + "sub/victim.txt", t.tree + "sub/victim.txt"));
         },
         false, true},
        {"the file itself is replaced by another file",
         [&](BackupSelectionTest& t) {
             ASSERT_EQ(std::rename(QFile::encodeName(outside + "sub/victim.txt").constData(),
                                   QFile::encodeName(t.tree + "sub/victim.txt").constData()),
                       0);
         },
         false, false, true},
        {"the tree chosen through a link on its way, nothing changed", nullptr, true, false},
    };
    int action = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTree(action);
        RemoveTree(outside);
        Put("ok.txt", Text(100, 1));
        Put("sub/victim.txt", Text(4000, 2));
        WriteAll(outside + "sub/victim.txt", secret);
        const QString chosen = c.viaLink ? env.Path("way/") + GetNamePart(tree.chopped(1)) + "/" : tree;
        if (c.viaLink) {
            QFile::remove(env.Path("way"));
            ASSERT_TRUE(QFile::link(GetDirPart(tree.chopped(1)), env.Path("way")));
        }
        SelectLines({chosen});
        gui.onSent = [&](const QString& text) {
            if (text == "15[3]" && c.swap)
                c.swap(*this);
        };
        Backup();
        gui.onSent = nullptr;
        ++action;
        const QString key = "0|0|" + chosen;
        if (c.fails) {
            EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
            EXPECT_EQ(ItemLines(action), QStringList({"1|" + key + "ok.txt", "7|" + key + "sub/victim.txt"}));
        } else {
            EXPECT_EQ(EndWord(), "BACKUP_END");
            EXPECT_EQ(ItemLines(action), QStringList({"1|" + key + "ok.txt", "1|" + key + "sub/victim.txt"}));
        }
        // What the service holds of this case's tree.
        const QMap<QString, QByteArray> stored = Stored();
        QStringList names;
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (!it.key().startsWith(chosen))
                continue;
            names << it.key().mid(chosen.size());
            if (!c.replaced)
                EXPECT_FALSE(it.value().contains(secret)) << it.key().toStdString();
        }
        EXPECT_EQ(names, (c.fails ? QStringList{"ok.txt"} : QStringList{"ok.txt", "sub/victim.txt"}));
        EXPECT_EQ(stored.value(chosen + "ok.txt"), Text(100, 1));
        if (!c.fails)
            EXPECT_EQ(stored.value(chosen + "sub/victim.txt"), c.replaced ? secret : Text(4000, 2));
    }
}

// The filter file's extensions match whatever their letter case, and a name
// the listing cannot carry fails the run only where a file would be taken: a
// system's unit file named with a backslash, neither selected nor of an
// included extension, is passed over.
TEST_F(BackupSelectionTest, ExtensionRulesMatchAnyLetterCaseAndUncarriableNamesFailOnlyWhatIsTaken)
{
    struct Case {
        const char* name;
        QStringList files; // relative to the tree; "sel/" is selected, "other/" is not
        QStringList filters;
        const char* endWord;
        QStringList stored; // relative to the tree
        QStringList failed; // the journal's "7|" lines, relative to the tree
    } cases[] = {
        {"a selected folder, .tmp excluded",
         {"sel/a.tmp", "sel/B.TMP", "sel/e.Tmp", "sel/c.tmp.txt"},
         {"2Fichiers temporaires|2.tmp"},
         "BACKUP_END",
         {"sel/c.tmp.txt"},
         {}},
        {".pdf included everywhere, a unit file named with a backslash elsewhere",
         {"sel/keep.txt", "other/x.pdf", "other/Y.PDF", "other/w.Pdf", "other/notes.txt",
          "units/dev-disk-by\\x2dlabel.service"},
         {"1Documents PDF|1.pdf"},
         "BACKUP_END",
         {"other/Y.PDF", "other/w.Pdf", "other/x.pdf", "sel/keep.txt"},
         {}},
        {"a pdf named with a backslash in an unselected folder",
         {"sel/keep.txt", "other/x.pdf", "other/re\\port.pdf"},
         {"1Documents PDF|1.pdf"},
         "BACKUP_ERROR_END&error_code=1&error_str=",
         {"other/x.pdf", "sel/keep.txt"},
         {"other/re?port.pdf"}},
    };
    int action = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTree(action);
        for (int k = 0; k < c.files.size(); ++k)
            Put(c.files[k], Text(200 + k, k));
        SelectLines({tree + "sel/"});
        QByteArray filter("RJ\x01\x01");
        for (const QString& line : c.filters)
            filter += line.toUtf8() + "\n";
        WriteAll(Data() + "filtre.txt", filter);

        Backup();
        ++action;
        EXPECT_EQ(EndWord(), QString::fromLatin1(c.endWord));
        QStringList failed;
        for (const QString& line : ItemLines(action).filter(QRegularExpression("^7\\|")))
            failed << line.mid(QStringLiteral("7|0|0|").size() + tree.size());
        EXPECT_EQ(failed, c.failed);
        const QMap<QString, QByteArray> stored = Stored();
        QStringList names;
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (!it.key().startsWith(tree))
                continue;
            const QString name = it.key().mid(tree.size());
            names << name;
            EXPECT_EQ(it.value(), Text(200 + int(c.files.indexOf(name)), int(c.files.indexOf(name))))
                << name.toStdString();
        }
        EXPECT_EQ(names, c.stored);
    }
}

} // namespace
