#include "gui/trees/RestoreTree.h"
#include "../WidgetFixture.h"
#include "app/CentreFixture.h"
#include "base/Utils.h"
#include "data/RJBackVaultFile.h"
#include "gui/ProgramSkin.h"
#include "gui/kit/IconCache.h"
#include "gui/kit/StyleCrypt.h"
#include "support/NoDacOverride.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace {

const QString kGenerator = QStringLiteral(SV_TREES_TEST_DIR "/gen_listing.py");
const QString kDumper = QStringLiteral(SV_DATA_TEST_DIR "/stringfile_dump.py");

// A restore or delete tree as its page hosts it, over a listing in the user's data folder.
class RestoreTreeTest : public CentreTest {
protected:
    void SetUp() override
    {
        CentreTest::SetUp();
        StartCentre();
        static const C_RJTextStyles styles = ProgramTextStyles();
        bool loaded = false;
        InstallProgramStyle(styles.data(), QStringLiteral(":/Data/"), &loaded);
        ASSERT_TRUE(loaded);
        const char* checkNames[] = {"check/unchecked.png", "check/checked.png", "check/grayed.png",
                                    "check/semi_checked.png"};
        for (size_t i = 0; i < 4; ++i)
            checks[i] = C_RJStyleCrypt::LoadFromCryptData(QString::fromLatin1(checkNames[i]), &loaded);
        const QPixmap strip = C_RJStyleCrypt::LoadFromCryptData(QStringLiteral("icones.png"), &loaded);
        for (int k = 0; k < 25; ++k)
            icons.AddIcon(new QIcon(strip.copy((k % 5) * 16, (k / 5) * 16, 16, 16)));
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
        window.resize(420, 480);
        new QVBoxLayout(&window);
        window.layout()->addWidget(&combo);
        combo.addItems({"Version la plus recente", "Version la plus ancienne", "Toutes les versions"});
        MakeTree(false);
    }

    void MakeTree(bool deleteMode)
    {
        delete tree;
        tree = deleteMode ? new C_RJDeleteTree(&window) : new C_RJRestoreTree(&window);
        window.layout()->addWidget(tree);
        ASSERT_TRUE(tree->Init(&combo, checks, &icons, nullptr, C_RJDisplayLabels()));
        QObject::connect(&combo, qOverload<int>(&QComboBox::currentIndexChanged), tree,
                         &C_RJRestoreTree::versionChanged);
    }

    QString Listing() const { return DataFolder() + "listvault"; }

    // Writes the generator's listing, indexed (and sorted, as the service
    // client leaves it) by the listing class.
    void WriteListing(const QStringList& args, bool sort = true)
    {
        const ProgramResult made = RunProgram(PythonProgram(), QStringList{kGenerator} + args);
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        WriteBytes(made.out, sort);
    }
    void WriteBytes(const QByteArray& bytes, bool sort = true)
    {
        QFile::remove(Listing() + ".idx");
        QFile f(Listing());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        RJBackVaultFile list(Listing());
        if (sort)
            list.Sort(false);
    }

    // The row at a path of texts below the root ("Mes Documents>rapport.doc").
    C_RJRestoreTreeItem* Row(const QString& path) const
    {
        QTreeWidgetItem* row = tree->topLevelItem(0);
        for (const QString& part : path.split('>')) {
            QTreeWidgetItem* found = nullptr;
            for (int k = 0; row && k < row->childCount() && !found; ++k) {
                if (row->child(k)->text(0) == part)
                    found = row->child(k);
            }
            row = found;
        }
        return dynamic_cast<C_RJRestoreTreeItem*>(row);
    }
    static QStringList Names(const QTreeWidgetItem* row)
    {
        QStringList names;
        for (int k = 0; row && k < row->childCount(); ++k)
            names << row->child(k)->text(0);
        names.sort();
        return names;
    }
    void Toggle(C_RJRestoreTreeItem* row) { tree->OnCheckClicked(row, row->state); }

    // The choice file's strings, read by the outside dumper.
    QByteArray Dump(const QString& file)
    {
        const ProgramResult r = RunProgram(PythonProgram(), {kDumper, file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }
    // Listing lines by number, as the dumper reads the listing.
    QByteArray ListingLines(const QList<int>& numbers)
    {
        const QList<QByteArray> all = Dump(Listing()).split('\n');
        QByteArray out;
        for (int n : numbers)
            out += all.at(n) + '\n';
        return out;
    }

    int argc = 1;
    char name[8] = "restore";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app = NewWidgetApplication(argc, argv);
    QPixmap checks[4];
    C_RJIconCache icons;
    QWidget window;
    QComboBox combo;
    C_RJRestoreTree* tree = nullptr;
};

TEST_F(RestoreTreeTest, ListingBecomesRows)
{
    RecordingLogger log;
    WriteListing({"mixed"});
    tree->populate(Listing());

    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "ESPACE DE SAUVEGARDE");
    EXPECT_EQ(Names(tree->topLevelItem(0)), (QStringList{"/", "Bureau", "Mes Documents", "Thunderbird"}));
    EXPECT_EQ(Row("/")->iconIndex, C_RJRestoreTree::kIconDrive);
    EXPECT_EQ(Row("/>home")->iconIndex, C_RJRestoreTree::kIconFolder);
    // "a/x", "A/y", "a/z" sorted without regard to case: one "a" and one "A".
    EXPECT_EQ(Names(Row("/>home>u")), (QStringList{"A", "a", "b.txt"}));
    EXPECT_EQ(Names(Row("/>home>u>a")), (QStringList{"x", "z"}));

    // Three versions: a group (the newest) with two hidden versions, newest first.
    C_RJRestoreTreeItem* group = Row("Mes Documents>rapport.doc");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->kind, 1);
    EXPECT_EQ(group->size, 300);
    ASSERT_EQ(group->versions.size(), 2);
    EXPECT_EQ(group->versions[0]->size, 200);
    EXPECT_EQ(group->versions[1]->size, 100);
    for (const C_RJRestoreTreeItem* v : group->versions) {
        EXPECT_EQ(v->kind, 2);
        EXPECT_TRUE(v->isHidden());
    }
    EXPECT_EQ(Names(Row("Mes Documents")), (QStringList{"photos", "rapport.doc"}));
    EXPECT_EQ(Row("Bureau>note.txt")->date, QDateTime(QDate(2021, 5, 5), QTime(8, 30)));

    // Mail: folders side by side, a sub-folder, messages with and without attachment.
    EXPECT_EQ(Names(Row("Thunderbird")), (QStringList{"Carnet d'adresses", "Inbox", "Inbox2", "Parametres"}));
    EXPECT_EQ(Row("Thunderbird>Parametres>Configuration")->iconIndex, C_RJRestoreTree::kIconMailConfig);
    EXPECT_EQ(Names(Row("Thunderbird>Inbox")),
              (QStringList{"Bonjour\nami@example.org", "Facture\nshop@example.org", "Sub"}));
    EXPECT_EQ(Names(Row("Thunderbird>Inbox2")), QStringList{"Autre\nb@example.org"});
    EXPECT_EQ(Names(Row("Thunderbird>Inbox>Sub")), QStringList{"Profond\nc@example.org"});
    EXPECT_EQ(Row("Thunderbird>Inbox>Bonjour\nami@example.org")->iconIndex, C_RJRestoreTree::kIconMailAttached);
    C_RJRestoreTreeItem* invoice = Row("Thunderbird>Inbox>Facture\nshop@example.org");
    EXPECT_EQ(invoice->iconIndex, C_RJRestoreTree::kIconMail);
    // A two-digit year is of this century.
    EXPECT_EQ(invoice->date, QDateTime(QDate(2021, 4, 3), QTime(9, 15)));
    C_RJRestoreTreeItem* book = Row("Thunderbird>Carnet d'adresses");
    EXPECT_EQ(book->kind, 1);
    EXPECT_EQ(book->versions.size(), 1);
    EXPECT_EQ(book->iconIndex, C_RJRestoreTree::kIconAddressBook);

    // One per entry (versions, unknown categories and clients not counted):
    // 3 named files, 4 drive files, 4 messages, the address book, the configuration.
    EXPECT_EQ(tree->entryCount, 13);
    EXPECT_EQ(tree->totalSize, 300 + 5000 + 7 + 1 + 2 + 3 + 4 + 10 + 11 + 12 + 13 + book->size + 50);
    EXPECT_EQ(tree->Groups().size(), 2);
    // Every line without a row is counted and logged: the empty line, the
    // one-field line, the escaped key, the short file and mail lines, the
    // unknown category and the unknown client.
    EXPECT_EQ(tree->unreadableCount, 7);
    EXPECT_EQ(log.Lines().filter("ligne ignoree").size(), 7)
        << log.Lines().filter("ignoree").join('\n').toStdString();
    EXPECT_EQ(log.Lines()
                  .filter(QRegularExpression("^-Error-C_RJRestoreTree::populate\\(\\) > ligne ignoree [0-9]+ : "
                                             "(0\\|4\\|court.txt|0\\|7\\|inconnu.txt|1\\|3\\|Inbox|seul)$"))
                  .size(),
              4);
    EXPECT_TRUE(combo.isVisibleTo(&window));
}

TEST_F(RestoreTreeTest, TotalsEqualTheAwkTotalsOfTheListing)
{
    WriteListing({"files", "3000"});
    tree->populate(Listing());
    const ProgramResult awk = RunProgram(
        "sh", {"-c", QString("'%1' '%2' '%3' | awk -F'|' '$1==\"0\" && NF>9 {k=$2\"|\"$3; if(k!=p){n++; s+=$5}; p=k} "
                             "END{print n, s}'")
                         .arg(PythonProgram(), kDumper, Listing())});
    ASSERT_EQ(awk.exitCode, 0) << awk.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(awk.out).trimmed(), QString("%1 %2").arg(tree->entryCount).arg(tree->totalSize));
    EXPECT_EQ(tree->entryCount, 1800);
}

// Listed sizes whose sum a total cannot hold leave it at its largest, or at
// its smallest for mail sizes below zero, in either tree; every entry is
// counted.
TEST_F(RestoreTreeTest, ATotalBeyondWhatItHoldsStaysAtItsLimit)
{
    const struct {
        const char* name;
        bool deleteMode;
        const char* format; // a listing line of entry %1
        int lines;
        qint64 total;
    } cases[] = {
        {"the largest sizes a restore reads", false,
         "0|4|f%1.txt|r|999999999999999999|a|b|c|d|2020-01-01 00:00:00", 12, std::numeric_limits<qint64>::max()},
        {"the largest size the delete tree reads", true,
         "0|4|f%1.txt|r|9223372036854775807|a|b|c|d|2020-01-01 00:00:00", 3, std::numeric_limits<qint64>::max()},
        {"mail sizes below zero", false,
         "1|8|Inbox|-9223372036854775807|Sujet %1|a@b.c|2020-01-02 10:00:00|0|id|x", 3,
         std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTree(c.deleteMode);
        QByteArray text;
        for (int k = 0; k < c.lines; ++k)
            text += QString::fromLatin1(c.format).arg(k, 2, 10, QLatin1Char('0')).toUtf8() + '\n';
        WriteBytes(text);
        tree->populate(Listing());
        EXPECT_EQ(tree->entryCount, c.lines);
        EXPECT_EQ(tree->totalSize, c.total);
    }
}

TEST_F(RestoreTreeTest, UnsortedVersionsAndDeepPaths)
{
    RecordingLogger log;
    // Versions of a path apart from each other are two entries; a path of
    // 8000 one-letter folders is skipped, not walked.
    QByteArray deep = "0|4|";
    for (int k = 0; k < 8000; ++k)
        deep += "a/";
    deep += "f|r|1|a|b|c|d|2020-01-01 00:00:00\n";
    WriteBytes("0|4|x.txt|r|1|a|b|c|d|2020-01-01 00:00:00\n"
               "0|4|y.txt|r|2|a|b|c|d|2020-01-01 00:00:00\n"
               "0|4|x.txt|r|3|a|b|c|d|2020-01-02 00:00:00\n" + deep,
               false);
    tree->populate(Listing());
    QStringList names;
    for (int k = 0; k < Row("Mes Documents")->childCount(); ++k)
        names << Row("Mes Documents")->child(k)->text(0);
    EXPECT_EQ(names.filter("x.txt").size(), 2);
    EXPECT_TRUE(tree->Groups().isEmpty());
    EXPECT_TRUE(log.Has("ligne ignoree 3"));
}

// Modes, choices and what SaveSelection writes, in both trees.
TEST_F(RestoreTreeTest, VersionModesAndChoicesWriteTheChosenLines)
{
    WriteListing({"mixed"});
    const QString choice = DataFolder() + "torestore";
    struct Case {
        bool deleteMode;
        int mode;
        QStringList toggles;   // rows toggled in order
        QStringList lines;     // rows whose listing lines are written, in tree order
        const char* groupSize; // column 1 of the group row
    };
    const Case cases[] = {
        {false, 0, {"Mes Documents>rapport.doc"}, {"g"}, "300 o"},
        {false, 1, {"Mes Documents>rapport.doc"}, {"v2"}, "100 o"},
        {false, 2, {"Mes Documents>rapport.doc"}, {"g"}, "300 o"},
        // A chosen version unchooses its group; the group again unchooses the version.
        {false, 2, {"Mes Documents>rapport.doc", "Mes Documents>rapport.doc#1"}, {"v1"}, "300 o"},
        {false, 2, {"Mes Documents>rapport.doc#2", "Mes Documents>rapport.doc"}, {"g"}, "300 o"},
        // A folder: the newest line of each entry below it, and the line
        // below it that makes no row.
        {false, 0, {"Mes Documents"}, {"court", "ete", "g"}, "300 o"},
        // The delete tree: a group takes its versions.
        {true, 0, {"Mes Documents>rapport.doc"}, {"g"}, "300 o"},
        {true, 1, {"Mes Documents>rapport.doc"}, {"v2"}, "100 o"},
        {true, 2, {"Mes Documents>rapport.doc"}, {"g", "v1", "v2"}, "300 o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deleteMode << " mode " << c.mode << " "
                                        << c.toggles.join(",").toStdString());
        MakeTree(c.deleteMode);
        tree->populate(Listing());
        combo.setCurrentIndex(c.mode);
        C_RJRestoreTreeItem* group = Row("Mes Documents>rapport.doc");
        for (const QString& t : c.toggles) {
            const int hash = t.indexOf('#');
            C_RJRestoreTreeItem* row = Row(t.left(hash < 0 ? t.size() : hash));
            if (hash >= 0)
                row = group->versions[t.mid(hash + 1).toInt() - 1];
            Toggle(row);
        }
        EXPECT_EQ(group->text(1), c.groupSize);
        for (const C_RJRestoreTreeItem* v : group->versions)
            EXPECT_EQ(v->isHidden(), c.mode != 2);
        if (!c.deleteMode) {
            int chosen = group->state == 1 ? 1 : 0;
            for (const C_RJRestoreTreeItem* v : group->versions)
                chosen += v->state == 1;
            EXPECT_LE(chosen, 1);
            if (group->versions[0]->state == 1 || group->versions[1]->state == 1)
                EXPECT_EQ(group->state, 2);
        }
        ASSERT_TRUE(tree->SaveSelection(choice));
        EXPECT_FALSE(tree->WriteFailed());
        QList<int> numbers;
        for (const QString& r : c.lines)
            numbers << (r == "g"       ? group->listIndex
                        : r == "ete"   ? Row("Mes Documents>photos>ete.jpg")->listIndex
                        : r == "court" ? int(Dump(Listing()).split('\n').indexOf("0|4|court.txt|r|9|a|b|c|d"))
                                       : group->versions[r.mid(1).toInt() - 1]->listIndex);
        EXPECT_EQ(Dump(choice), ListingLines(numbers));
    }

    // List indexes: entries and versions in the restore tree only.
    MakeTree(false);
    tree->populate(Listing());
    EXPECT_EQ(tree->ListIndexOf(tree->topLevelItem(0)), -1);
    EXPECT_EQ(tree->ListIndexOf(Row("Mes Documents")), -1);
    C_RJRestoreTreeItem* group = Row("Mes Documents>rapport.doc");
    EXPECT_EQ(tree->ListIndexOf(group->versions[1]), group->listIndex + 2);
    MakeTree(true);
    tree->populate(Listing());
    EXPECT_EQ(tree->ListIndexOf(Row("Mes Documents>rapport.doc")), -1);
}

// The listing orders a book's versions by their size text; the newest and
// the oldest choices still take the versions of the latest and the earliest
// dates, for the book of every mail client.
TEST_F(RestoreTreeTest, BookVersionsGoByDateNotBySize)
{
    const QString choice = DataFolder() + "torestore";
    const struct {
        const char* client;
        int code;
    } clients[] = {{"Windows Mail", 5}, {"Outlook Express", 6}, {"Outlook", 7}, {"Thunderbird", 8}, {"Eudora", 9}};
    for (const auto& [client, code] : clients) {
        SCOPED_TRACE(client);
        auto line = [code = code](const char* size, const char* date) {
            return QString("1|%1|$$Address Book|%2|#mailwab%1.w$$|.|%3|0|c0ffee|r|x|1|0|1")
                .arg(code)
                .arg(size, date);
        };
        const QString newest = line("900", "2020-06-01 10:00:00");
        const QString middle = line("1000", "2020-05-01 10:00:00");
        const QString oldest = line("2000", "2020-04-01 10:00:00");
        WriteBytes((middle + '\n' + newest + '\n' + oldest + '\n').toUtf8());
        for (int mode : {0, 1}) {
            MakeTree(false);
            tree->populate(Listing());
            combo.setCurrentIndex(mode);
            C_RJRestoreTreeItem* book = Row(QString(client) + ">Carnet d'adresses");
            ASSERT_TRUE(book);
            ASSERT_EQ(book->versions.size(), 2);
            EXPECT_EQ(book->size, 900);
            EXPECT_EQ(book->date, QDateTime(QDate(2020, 6, 1), QTime(10, 0)));
            EXPECT_EQ(book->versions[0]->date, QDateTime(QDate(2020, 5, 1), QTime(10, 0)));
            EXPECT_EQ(book->versions[1]->text(1), FormatByteSize(2000, C_RJDisplayLabels()));
            EXPECT_EQ(tree->totalSize, 900);
            Toggle(book);
            ASSERT_TRUE(tree->SaveSelection(choice));
            EXPECT_EQ(QString::fromUtf8(Dump(choice)).trimmed(), mode == 0 ? newest : oldest);
        }
    }
}

// A line that the restore cannot take (too few fields) gets no row: it is
// counted, logged with its path, and a restore of the folder it stands in
// takes it, so that the restore tells it as failed. A line whose size does
// not read is an entry or a version like any other, its size shown blank and
// left out of the total: its stored item is checked by its own bytes. A row
// chosen alone, and the delete tree, take only their own lines.
TEST_F(RestoreTreeTest, UnreadableLinesAreCountedAndGoWithTheirFolder)
{
    const QStringList listing = {
        "0|4|docs/a.txt|r1|5|a|b|c|d|2020-01-01 10:00:00",
        "0|4|docs/big.txt|r2|99999999999999999999|a|b|c|d|2020-01-01 10:00:00",
        "0|4|docs/court.txt|r3|9",
        "0|4|docs/sub/b.txt|r4|7|a|b|c|d|2020-01-01 10:00:00",
        "0|4|docs/sub/vide.txt|r5|sept|a|b|c|d|2020-01-01 10:00:00",
        "0|4|docs/v.txt|r6|10|a|b|c|d|2020-02-01 10:00:00",
        "0|4|docs/v.txt|r7|dix|a|b|c|d|2020-01-01 10:00:00",
        "0|4|note.txt|r8|3|a|b|c|d|2020-01-01 10:00:00",
    };
    RecordingLogger log;
    WriteBytes(listing.join('\n').toUtf8() + '\n');
    tree->populate(Listing());
    EXPECT_EQ(tree->entryCount, 6);
    EXPECT_EQ(tree->totalSize, 5 + 7 + 10 + 3);
    EXPECT_EQ(tree->unreadableCount, 1);
    EXPECT_EQ(log.Lines().filter("ligne ignoree").size(), 1);
    EXPECT_TRUE(log.Lines().filter("ligne ignoree").value(0).endsWith(" : 0|4|docs/court.txt"));
    EXPECT_EQ(Names(Row("Mes Documents>docs")), (QStringList{"a.txt", "big.txt", "sub", "v.txt"}));
    EXPECT_EQ(Names(Row("Mes Documents>docs>sub")), (QStringList{"b.txt", "vide.txt"}));
    C_RJRestoreTreeItem* versioned = Row("Mes Documents>docs>v.txt");
    ASSERT_EQ(versioned->versions.size(), 1);
    EXPECT_EQ(versioned->versions[0]->text(1), "");
    EXPECT_NE(versioned->text(1), "");
    for (const char* blank : {"Mes Documents>docs>big.txt", "Mes Documents>docs>sub>vide.txt"})
        EXPECT_EQ(Row(blank)->text(1), "") << blank;
    EXPECT_NE(Row("Mes Documents>docs>a.txt")->text(1), "");
    window.show();
    tree->expandAll();
    tree->header()->resizeSection(0, 230);
    combo.setCurrentIndex(2);
    QApplication::processEvents();
    SaveScreenshotImage(window.grab().toImage(), "restore-tree-blank-sizes");

    const QString choice = DataFolder() + "torestore";
    const struct {
        bool deleteMode;
        const char* row;
        QList<int> lines; // of `listing`
    } cases[] = {
        {false, "Mes Documents>docs", {0, 1, 2, 3, 4, 5}},
        {false, "Mes Documents>docs>sub", {3, 4}},
        {false, "Mes Documents", {0, 1, 2, 3, 4, 5, 7}},
        {false, "Mes Documents>docs>a.txt", {0}},
        // The delete tree offers the lines whose size does not read, for cleaning.
        {true, "Mes Documents>docs", {0, 1, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deleteMode << " " << c.row);
        MakeTree(c.deleteMode);
        tree->populate(Listing());
        Toggle(Row(c.row));
        ASSERT_TRUE(tree->SaveSelection(choice));
        QStringList written = QString::fromUtf8(Dump(choice)).split('\n', Qt::SkipEmptyParts);
        QStringList expected;
        for (int k : c.lines)
            expected << listing[k];
        written.sort();
        expected.sort();
        EXPECT_EQ(written, expected);
    }
}

TEST_F(RestoreTreeTest, ChoiceFileNothingChosenOrNotWritable)
{
    WriteListing({"mixed"});
    tree->populate(Listing());
    const QString choice = DataFolder() + "choices/torestore";
    ASSERT_TRUE(QDir().mkpath(DataFolder() + "choices"));

    // Nothing chosen: false, not a write failure, an empty list written.
    EXPECT_FALSE(tree->SaveSelection(choice));
    EXPECT_FALSE(tree->WriteFailed());
    EXPECT_EQ(Dump(choice), QByteArray());

    Toggle(Row("Bureau>note.txt"));
    ASSERT_TRUE(tree->SaveSelection(choice));
    const QByteArray before = Dump(choice);
    EXPECT_EQ(before, ListingLines({Row("Bureau>note.txt")->listIndex}));

    // A folder that cannot be written: false, a write failure, the old list intact.
    Toggle(Row("Mes Documents>photos>ete.jpg"));
    ASSERT_EQ(::chmod(QFile::encodeName(DataFolder() + "choices").constData(), 0555), 0);
    {
        ScopedNoDacOverride asUser;
        EXPECT_FALSE(tree->SaveSelection(choice));
        EXPECT_TRUE(tree->WriteFailed());
    }
    ::chmod(QFile::encodeName(DataFolder() + "choices").constData(), 0755);
    EXPECT_EQ(Dump(choice), before);

    // A folder in the way of the temporary name.
    ASSERT_TRUE(QDir().mkpath(choice + ".new"));
    EXPECT_FALSE(tree->SaveSelection(choice));
    EXPECT_TRUE(tree->WriteFailed());
    EXPECT_EQ(Dump(choice), before);
}

// A tab change (Clear) arrives while a long listing is being built: the
// build stops without touching its rows and the tree ends empty.
TEST_F(RestoreTreeTest, ClearDuringPopulateStopsIt)
{
    WriteListing({"files", "200000"});
    window.show();
    QTimer::singleShot(0, tree, [this] { tree->Clear(); });
    tree->populate(Listing());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(tree->Groups().isEmpty());

    // A second listing asked for meanwhile replaces the first.
    WriteListing({"files", "30"});
    QTimer::singleShot(0, tree, [this] { tree->populate(Listing()); });
    tree->populate(Listing());
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->entryCount, 18);
}

// Folders above entries in both directions; folders by name, entries by the
// header's column, undated entries after dated ones.
TEST_F(RestoreTreeTest, SortByColumnKeepsFoldersFirst)
{
    WriteBytes("0|4|A.doc|r|300|a|b|c|d|2020-01-01 10:00:00\n"
               "0|4|A.doc|r|100|a|b|c|d|2019-01-01 10:00:00\n"
               "0|4|adir/g|r|1|a|b|c|d|2020-01-01 10:00:00\n"
               "0|4|b.doc|r|10|a|b|c|d|2020-05-01 10:00:00\n"
               "0|4|c.doc|r|50|a|b|c|d|sans date\n"
               "0|4|Zdir/f|r|1|a|b|c|d|2020-01-01 10:00:00\n");
    tree->populate(Listing());
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList rows;
    } cases[] = {
        {0, Qt::AscendingOrder, {"adir", "Zdir", "A.doc", "b.doc", "c.doc"}},
        {0, Qt::DescendingOrder, {"Zdir", "adir", "c.doc", "b.doc", "A.doc"}},
        {1, Qt::AscendingOrder, {"adir", "Zdir", "b.doc", "c.doc", "A.doc"}},
        {1, Qt::DescendingOrder, {"Zdir", "adir", "A.doc", "c.doc", "b.doc"}},
        {2, Qt::AscendingOrder, {"adir", "Zdir", "A.doc", "b.doc", "c.doc"}},
        {2, Qt::DescendingOrder, {"Zdir", "adir", "c.doc", "b.doc", "A.doc"}},
    };
    for (const auto& c : cases) {
        tree->clickHeaderSort(c.column);
        tree->header()->setSortIndicator(c.column, c.order);
        tree->SortItems(c.column, c.order);
        const C_RJRestoreTreeItem* documents = Row("Mes Documents");
        ASSERT_NE(documents, nullptr);
        QStringList rows;
        for (int k = 0; k < documents->childCount(); ++k)
            rows << documents->child(k)->text(0);
        EXPECT_EQ(rows.join(' '), c.rows.join(' ')) << c.column << " " << c.order;
    }
}

} // namespace
