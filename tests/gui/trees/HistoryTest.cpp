/*
 * Follows journals from their text on disk to what the history window shows. WriteJournal or
 * JournalRow makes a file, ParseJournal turns it into a summary, and the summary feeds the journal
 * list, the label and the entry tree. ShowJournal ties the last two together: it writes the label
 * and fills the tree for the chosen row. The entry tree lists its rows on expansion and processes
 * events while it reads, so the later tests check its state before, during and after a fill. The
 * texts expected are the translated French ones that the fixture installs.
 */
#include "HistoryHost.h"

#include "../TreeRows.h"

#include "base/Utils.h"
#include "support/Process.h"
#include "support/Screenshot.h"

#include <QFile>
#include <QHeaderView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// TAILLE and DEBIT hold no numbers on purpose: such values are shown as they stand, while numbers
// are formatted as sizes.
const QByteArray kPlainSummary = "HEURE_DEBUT|10:11:12\nHEURE_FIN|10:20:30\nDUREE|00:09:18\nTAILLE|abc def\n"
                                 "DEBIT|n.c.\nNB_FICHIER|3\nCODE|23\nRESULTAT|JNL_BACKUP_OK\nDATE|05/01/26 10:20\n";

// A journal as the core writes it: its start, the entries, then the closing values.
QByteArray PlainJournal(const QByteArray& items)
{
    // The first line, HEURE_DEBUT, ends just before this offset. The entries go in there, which
    // leaves the closing values at the end of the file.
    const qsizetype start = kPlainSummary.indexOf('\n') + 1;
    return kPlainSummary.left(start) + items + kPlainSummary.mid(start);
}

struct Category {
    int code;
    const char* shown;
};

// Several codes share one text, so the code and the text are checked separately. The last line
// stands for a code the program does not know, which gives "n/a".
const Category kCategories[] = {
    {10, "Sauvegarde Automatique"},
    {23, "Sauvegarde Automatique"},
    {11, "Sauvegarde automatique relancée"},
    {15, "Sauvegarde automatique erronée"},
    {16, "Sauvegarde automatique erronée"},
    {17, "Sauvegarde automatique imcomplète"},
    {18, "Sauvegarde automatique refusée"},
    {20, "Sauvegarde"},
    {22, "Installation"},
    {27, "Installation"},
    {25, "Sauvegarde manuelle erronée"},
    {26, "Sauvegarde manuelle imcomplète"},
    {28, "Sauvegarde manuelle refusée"},
    {30, "Restauration"},
    {35, "Restauration"},
    {40, "Demande de code de restauration"},
    {42, "Demande de code de suppression"},
    {45, "Demande de restauration"},
    {47, "Demande de suppression"},
    {50, "Suppression"},
    {55, "Suppression"},
    {60, "Appel"},
    {70, "Sauvegarde locale"},
    {99, "n/a"},
};

struct Result {
    const char* key;
    const char* shown;
};

// The last line is a key without a translation: it is shown unchanged instead of being lost.
const Result kResults[] = {
    {"JNL_BACKUP_USER_CANCEL", "Annulé par l'utilisateur"},
    {"JNL_BACKUP_FAILED", "Echec de la sauvegarde"},
    {"JNL_BACKUP_UNFINISHED", "Sauvegarde imcomplète"},
    {"JNL_BACKUP_ERRORS", "Des erreurs ont été détectées"},
    {"JNL_BACKUP_OK", "Sauvegarde validée"},
    {"JNL_DELETE_OK", "La suppression a été traitée par nos serveurs"},
    {"JNL_DELETE_REQUEST_OK", "La demande a été traitée par nos serveurs"},
    {"JNL_DELETE_FAILED", "Echec de la suppression"},
    {"JNL_BACKUP_REFUSED_OVERSIZE", "Refusée. Espace insuffisant sur le compte"},
    {"JNL_BACKUP_REFUSED_NOSELECTION", "Aucun élément n'a été selectionné"},
    {"JNL_BACKUP_TEST_OK", "Sauvegarde de test validée"},
    {"JNL_PROCESSING", "En cours de traitement par nos serveurs"},
    {"CANCELED_BYUSER", "Sauvegarde arrêtée par l'utilisateur"},
    {"JNL_RESTORE_OK", "La restauration s'est déroulée avec succès"},
    {"JNL_RESTORE_ERRORS", "La restauration comporte des erreurs"},
    {"JNL_RESTORE_EMPTY", "Restauration vide"},
    {"CANCELED_TRANSFERT", "Annulée par erreur de transfert"},
    {"JNL_SAVE_AUTO_EMPTY", "Sauvegarde automatique vide"},
    {"JNL_SAVE_EMPTY", "Sauvegarde vide"},
    {"SOMETHING_NEW", "SOMETHING_NEW"},
};

QString Markup(const QString& start, const QString& end, const QString& duration, const QString& files,
               const QString& volume, const QString& rate, const QString& result)
{
    // The label's text is compared character by character, so the order of the tags belongs to
    // what is expected.
    return "<TABLE><TR><TD WIDTH=150>Début : " + start + "</TD><TD WIDTH=150>Fin : " + end
           + "</TD><TD>Durée : " + duration + "</TD></TR><TR><TD>Fichiers : " + files + "</TD><TD>Volume : "
           + volume + "</TD><TD>Vitesse : " + rate + "</TD></TR><TD><TR rowspan=3><BR>Résultat : " + result
           + "</TR></TABLE>";
}

C_RJLogsTreeItem* JournalRow(const QString& path, const QByteArray& text = {})
{
    // The caller owns the row and keeps it in a unique_ptr.
    auto* row = new C_RJLogsTreeItem;
    // The default argument is a null array, which leaves the disk alone and parses whatever is at
    // the path; a given text replaces the file first.
    if (!text.isNull()) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    ParseJournal(row->summary, path);
    return row;
}

} // namespace

using HistoryTest = HistoryHostTest;

TEST_F(HistoryTest, ParseJournalReadsTheFirstLineAndTheLastOnes)
{
    QByteArray middle;
    // More than 100 KB of entries with decoys between them: the same keys as the summary with
    // other values. The case built from it expects 4096 and a validated backup, not 999 and a
    // failed one.
    while (middle.size() < 100 * 1024)
        middle += "1|0|0|/home/u/file\nRESULTAT|JNL_BACKUP_FAILED\nTAILLE|999\n";
    // The first case cuts 10:11:12 to 10:11 and "12." to 12. In the second the start comes from
    // the time in DATE, while the end stays "n/a". The accented literals are split before "chec"
    // because c is a hex digit and would be taken into the escape. Both encodings have to give the
    // same text.
    const struct {
        const char* name;
        QByteArray text;
        const char *start, *end, *size, *result, *date;
    } cases[] = {
        {"seconds cut",
         "HEURE_DEBUT|10:11:12\nHEURE_FIN|10:20:30\nTAILLE|12.\nRESULTAT|JNL_BACKUP_OK\nDATE|05/01/26 10:20\n",
         "10:11", "10:20", "12", "Sauvegarde validée", "05/01/26"},
        {"time of DATE", "TAILLE|1.\nDATE|04/01/26 09:15\n", "09:15", "n/a", "1", "n/a", "04/01/26"},
        {"100 KB, middle ignored",
         "HEURE_DEBUT|08:00\n" + middle
             + "HEURE_FIN|08:30\nDUREE|00:30:00\nTAILLE|4096\nDEBIT|12\nNB_FICHIER|2\n"
               "CODE|20\nRESULTAT|JNL_BACKUP_OK\nDATE|03/01/26 08:30\n",
         "08:00", "08:30", "4096", "Sauvegarde validée", "03/01/26"},
        {"UTF-8 result",
         "RESULTAT|\xC3\x89"
         "chec r\xC3\xA9seau\n",
         "n/a", "n/a", "n/a", "Échec réseau", "n/a"},
        {"Latin-1 result",
         "RESULTAT|\xC9"
         "chec r\xE9seau\n",
         "n/a", "n/a", "n/a", "Échec réseau", "n/a"},
        {"trailing blanks", "TAILLE|77  \r\nRESULTAT|JNL_SAVE_EMPTY \r\n", "n/a", "n/a", "77", "Sauvegarde vide",
         "n/a"},
        // A stopped restore speaks of the restore, whichever line comes first.
        {"restore stopped", "HEURE_DEBUT|09:00:00\nCODE|35\nRESULTAT|CANCELED_BYUSER\n", "09:00", "n/a", "n/a",
         "Restauration arrêtée par l'utilisateur", "n/a"},
        {"restore stopped, result first", "RESULTAT|CANCELED_BYUSER\nCODE|30\n", "n/a", "n/a", "n/a",
         "Restauration arrêtée par l'utilisateur", "n/a"},
        {"backup stopped", "CODE|20\nRESULTAT|CANCELED_BYUSER\n", "n/a", "n/a", "n/a",
         "Sauvegarde arrêtée par l'utilisateur", "n/a"},
    };
    for (const auto& c : cases) {
        C_RJJournalSummary s;
        // The same file is rewritten for each case, so nothing of an earlier one can remain.
        ASSERT_TRUE(ParseJournal(s, WriteJournal("case.jnl", c.text))) << c.name;
        EXPECT_EQ(s.startTime, c.start) << c.name;
        EXPECT_EQ(s.endTime, c.end) << c.name;
        EXPECT_EQ(s.size, c.size) << c.name;
        EXPECT_EQ(s.resultText, c.result) << c.name;
        EXPECT_EQ(s.date, c.date) << c.name;
        EXPECT_FALSE(s.fileTime.isEmpty()) << c.name;
    }
    // One line is enough for a journal: the fields it does not mention keep their defaults.
    for (const Category& c : kCategories) {
        C_RJJournalSummary s;
        ASSERT_TRUE(ParseJournal(s, WriteJournal("code.jnl", "CODE|" + QByteArray::number(c.code) + "\n")));
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.category, c.shown) << c.code;
    }
    for (const Result& r : kResults) {
        C_RJJournalSummary s;
        ASSERT_TRUE(ParseJournal(s, WriteJournal("result.jnl", QByteArray("RESULTAT|") + r.key + "\n")));
        EXPECT_EQ(s.resultKey, r.key);
        EXPECT_EQ(s.resultText, r.shown) << r.key;
    }
}

TEST_F(HistoryTest, ParseJournalOfAMissingFileSetsOnlyThePath)
{
    C_RJJournalSummary s;
    // The path is set even when reading fails, so a caller can still tell which journal was meant;
    // the return value is what reports the failure.
    EXPECT_FALSE(ParseJournal(s, Logs() + "jnl.404.jnl"));
    EXPECT_EQ(s.filePath, Logs() + "jnl.404.jnl");
    EXPECT_TRUE(s.fileTime.isEmpty());
    for (const QString& field : {s.date, s.startTime, s.size, s.resultText, s.category})
        EXPECT_EQ(field, "n/a");
}

TEST_F(HistoryTest, LoadLastJournalTakesTheNewestBackupByNumber)
{
    EXPECT_EQ(LoadLastJournal().category, "n/a") << "no journal";
    EXPECT_EQ(LoadLastJournal().filePath, "");
    WriteJournal("jnl.9.jnl", "CODE|30\nTAILLE|9\nDATE|01/01/26 09:00\n");
    WriteJournal("jnl.10.jnl", "CODE|20\nTAILLE|10\nDATE|02/01/26 10:00\n");
    WriteJournal("jnl.0012.jnl", "CODE|35\nTAILLE|12\nDATE|03/01/26 12:00\n");
    // By number the order is 12, 10, 9, so leading zeros do not count and 10 stands above 9,
    // unlike in a comparison of texts. Journal 12 has the code of a restore and is passed over,
    // which leaves 10.
    C_RJJournalSummary last = LoadLastJournal();
    EXPECT_EQ(last.filePath, Logs() + "jnl.10.jnl");
    EXPECT_EQ(last.size, "10");
    EXPECT_EQ(last.category, "Sauvegarde");
    // A newer restore's size is not carried into the backup's summary.
    WriteJournal("jnl.10.jnl", "CODE|20\nDATE|02/01/26 10:00\n");
    // "n/a" and not 12, the size in the newer jnl.0012.jnl.
    EXPECT_EQ(LoadLastJournal().size, "n/a");
    // A name with leading zeros is read under its own name.
    WriteJournal("jnl.0013.jnl", "CODE|70\nDATE|04/01/26 13:00\n");
    // 13 is now the highest number, and code 70, a local backup, counts as a backup.
    last = LoadLastJournal();
    EXPECT_EQ(last.filePath, Logs() + "jnl.0013.jnl");
    EXPECT_EQ(last.category, "Sauvegarde locale");
}

TEST_F(HistoryTest, RefreshListsByDayRemovesOldJournalsAndKeepsUnreadableDates)
{
    // The limit lies between 31 and 40 days and works in both directions: a date 40 days ahead is
    // removed like one 40 days back. A date that cannot be read is no reason to remove a journal.
    const QString old = WriteJournal(1, "CODE|20\n" + DateLine("40 days ago"));
    const QString ahead = WriteJournal(2, "CODE|20\n" + DateLine("40 days"));
    const QString monthOld = WriteJournal(3, "CODE|25\n" + DateLine("31 days ago"));
    const QString undated = WriteJournal(4, "CODE|30\nDATE|bad\n");
    WriteJournal(9, "CODE|23\nHEURE_DEBUT|09:00\n" + DateLine("now"));
    WriteJournal(10, "CODE|30\nHEURE_DEBUT|10:00\n" + DateLine("now"));
    // The link points to a journal that is listed itself; following it would show that journal
    // twice.
    ASSERT_TRUE(QFile::link(monthOld, Logs() + "jnl.11.jnl"));
    list->Refresh();

    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(QFile::exists(ahead));
    EXPECT_TRUE(QFile::exists(monthOld));
    EXPECT_TRUE(QFile::exists(undated));
    // Skips the five characters of "DATE|" and takes the eight of dd/mm/yy.
    const QString today = QString::fromUtf8(DateLine("now")).mid(5, 8);
    const QString monthDay = QString::fromUtf8(DateLine("31 days ago")).mid(5, 8);
    QStringList days;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        days << list->topLevelItem(i)->text(0);
    // The days stand in the order of falling journal numbers: 10 and 9 for today, 4 without a
    // date, 3 for the oldest.
    EXPECT_EQ(days, (QStringList{today, "n/a", monthDay}));
    QTreeWidgetItem* day = list->topLevelItem(0);
    EXPECT_TRUE(day->isExpanded());
    // Within a day the later journal comes first. The text is the start time and the category,
    // joined by " : ".
    ASSERT_EQ(Children(day), (QStringList{"10:00 : Restauration", "09:00 : Sauvegarde Automatique"}));
    EXPECT_EQ(static_cast<C_RJDataTreeItem*>(day->child(0))->iconIndex, 2);
    EXPECT_EQ(static_cast<C_RJDataTreeItem*>(day->child(1))->iconIndex, 0);
    EXPECT_EQ(static_cast<C_RJDataTreeItem*>(list->topLevelItem(2)->child(0))->iconIndex, 1);
    EXPECT_EQ(Children(list->topLevelItem(2)).size(), 1) << "the link is not listed";
    // Refresh makes the newest journal the current and selected row.
    EXPECT_EQ(list->currentItem(), day->child(0));
    EXPECT_TRUE(day->child(0)->isSelected());

    // This local table hides the fixture's icons within the test. Failed and incomplete runs have
    // pictures of their own: 23 gives 0 but 25 gives 1, and 30 gives 2 but 35 gives 3.
    const struct {
        int code, icon;
    } icons[] = {{23, 0}, {25, 1}, {30, 2}, {35, 3}, {40, 4}, {42, 4}, {45, 5}, {47, 5},
                 {50, 6}, {55, 7}, {60, 8}, {10, 0}, {15, 1}, {22, 1}, {28, 1}, {70, 0}};
    for (const auto& c : icons)
        EXPECT_EQ(C_RJLogsTree::IconOfCode(c.code), c.icon) << c.code;
    SaveScreenshotImage(window->grab().toImage(), "history-list");
}

TEST_F(HistoryTest, ShowJournalWritesTheEscapedSummaryAndFillsTheTree)
{
    std::unique_ptr<C_RJLogsTreeItem> row(JournalRow(Logs() + "jnl.1.jnl", PlainJournal("1|0|0|/home/u/x\n")));
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    // Size and rate are no numbers here and pass through unchanged; the next journal has 2048 and
    // 1000, which are formatted, the rate with "/s" after it.
    EXPECT_EQ(label->text().toStdString(), Markup("10:11", "10:20", "00:09:18", "3", "abc def", "n.c.", "Sauvegarde validée").toStdString());
    // The label is set to rich text explicitly, so text taken from a journal has to be escaped:
    // "<b>x</b>" must appear as those characters and not in bold.
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    EXPECT_EQ(entries->CurrentPath(), Logs() + "jnl.1.jnl");
    EXPECT_NE(Row(entries, "Journal du 05/01/26 à 10:11", "Nouveaux|/|home|u|x"), nullptr);

    row.reset(JournalRow(Logs() + "jnl.2.jnl", "TAILLE|2048\nDEBIT|1000\nRESULTAT|<b>x</b>\n"));
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    EXPECT_EQ(label->text().toStdString(), Markup("n/a", "n/a", "n/a", "n/a", FormatByteSize(2048), FormatByteSize(1000) + "/s",
                                    "&lt;b&gt;x&lt;/b&gt;")
                                     .toStdString());

    // A journal removed since the list was read changes nothing.
    const QString shown = label->text();
    row.reset(JournalRow(Logs() + "jnl.3.jnl", kPlainSummary));
    // The row was parsed while the file existed, so its summary is complete; the file goes before
    // the journal is shown.
    QFile::remove(Logs() + "jnl.3.jnl");
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    EXPECT_EQ(label->text(), shown);
    // The label and the tree stay together on the previous journal, so the two cannot show
    // different ones.
    EXPECT_EQ(entries->CurrentPath(), Logs() + "jnl.2.jnl");
    ShowJournal(nullptr, label, entries, C_RJDisplayLabels());
    EXPECT_EQ(label->text(), shown);
}

TEST_F(HistoryTest, FillGroupsEntriesUnderTheirRootsAndFolders)
{
    // An entry is group|kind|root|path. The root number depends on the kind: 0|5 is the cookies,
    // 1|5 a mail program. A leading '$' marks a name to be translated, as in "$Address Book".
    // Backslashes part folders just as slashes do, and the line that is no entry is skipped.
    const QByteArray items = "1|0|0|/home/u/x\n"
                             "2|0|0|/home/u/y\n"
                             "2|1|7|Inbox/Subject\n"
                             "3|0|4|Docs/a\n"
                             "3|0|4|docs/b\n"
                             "3|0|4|a top file\n"
                             "4|0|2|f\n"
                             "5|0|0|/e1\n"
                             "7|0|0|/e2\n"
                             "1|1|5|$Address Book\n"
                             "1|1|8|Profile/$Configuration\n"
                             "1|0|3|fav\n1|0|5|cookie\n1|1|6|oe/m\n1|1|9|eu/m\n"
                             "1|0|0|C:\\win\\file\n"
                             "not an entry\n";
    std::unique_ptr<C_RJLogsTreeItem> row(JournalRow(Logs() + "jnl.5.jnl", PlainJournal(items)));
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    ASSERT_EQ(entries->topLevelItemCount(), 1);
    const QString top = "Journal du 05/01/26 à 10:11";
    EXPECT_EQ(entries->topLevelItem(0)->text(0).toStdString(), top.toStdString());
    EXPECT_EQ(Children(entries->topLevelItem(0)),
              (QStringList{"Nouveaux", "Mis à jour", "Restaurés", "Effacés", "Erreurs"}));
    // Entries carry icon 14, or 16 when they were deleted or failed; roots, groups and folders
    // have icons of their own.
    const struct {
        const char* path;
        int icon;
    } rows[] = {
        {"Nouveaux|/", 4}, {"Nouveaux|/|home|u|x", 14}, {"Mis à jour|/|home|u|y", 14},
        {"Nouveaux|Outlook", 11}, {"Nouveaux|Outlook|Inbox|Subject", 14},
        {"Restaurés|Mes Documents|Docs|a", 14}, {"Restaurés|Mes Documents|docs|b", 14},
        {"Effacés|Bureau", 0}, {"Effacés|Bureau|f", 16}, {"Erreurs|/|e1", 16}, {"Erreurs|/|e2", 16},
        {"Nouveaux|Windows Mail|Carnet d'adresses", 14}, {"Nouveaux|Thunderbird|Profile|Configuration", 14},
        {"Nouveaux|Favoris|fav", 14}, {"Nouveaux|Cookies|cookie", 14}, {"Nouveaux|Outlook Express|oe|m", 14},
        {"Nouveaux|Eudora|eu|m", 14}, {"Nouveaux|C:", 4}, {"Nouveaux|C:|win|file", 14}, {"Erreurs", 7},
        {"Mis à jour", 6}, {"Nouveaux|/|home", 5},
    };
    for (const auto& r : rows) {
        // Looked up by path, which also lists the rows on the way; the row found is not listed
        // yet.
        auto* row = static_cast<C_RJDataTreeItem*>(Row(entries, top, r.path));
        ASSERT_NE(row, nullptr) << r.path;
        EXPECT_EQ(row->iconIndex, r.icon) << r.path;
        // Equal cache keys mean that the row shares the icon of the table instead of holding a
        // separately made one.
        EXPECT_EQ(row->icon(0).cacheKey(), entries->TableIcon(r.icon)->cacheKey()) << r.path;
        // A folder holds its hidden placeholder, once listed too; an entry nothing.
        ListRow(row);
        int hidden = 0;
        for (int i = 0; i < row->childCount(); ++i)
            hidden += row->child(i)->isHidden() ? 1 : 0;
        EXPECT_EQ(hidden, row->folder ? 1 : 0) << r.path;
    }
    // Names that differ by case are two folders, and the file comes last although its name would
    // sort first.
    EXPECT_EQ(Children(Row(entries, top, "Restaurés|Mes Documents")), (QStringList{"Docs", "docs", "a top file"}));
    // Eight lines begin with 1. The ninth is the mail entry "2|1|7", which is listed under the new
    // ones in spite of its 2, while "2|0|0" goes under the updated ones.
    EXPECT_EQ(Leaves(Row(entries, top, "Nouveaux")), 9);
    // The lines with 5 and 7 share one group.
    EXPECT_EQ(Leaves(Row(entries, top, "Erreurs")), 2);
    SaveScreenshotImage(window->grab().toImage(), "history-entries-tree");

    // Chosen again, the journal is not read again.
    QFile file(Logs() + "jnl.5.jnl");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("1|0|2|late\n");
    file.close();
    // The path is the one already shown, so the line appended to the file does not turn up and the
    // count stays at 9.
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    EXPECT_EQ(Leaves(Row(entries, top, "Nouveaux")), 9);

    // Both header orders keep groups 1 to 5 and folders above files.
    for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
        // The indicator is set along with the sorting because rows listed later take their order
        // from the header.
        entries->header()->setSortIndicator(0, order);
        entries->SortItems(0, order);
        EXPECT_EQ(Children(entries->topLevelItem(0)),
                  (QStringList{"Nouveaux", "Mis à jour", "Restaurés", "Effacés", "Erreurs"}))
            << order;
        // Folders above files: "a top file" sorts after "Docs" and "docs" either way.
        const QStringList documents = Children(Row(entries, top, "Restaurés|Mes Documents"));
        EXPECT_EQ(documents.size(), 3);
        EXPECT_EQ(documents.last().toStdString(), "a top file") << order;
    }
}

TEST_F(HistoryTest, EntriesOfOneFolderMeetWhereverTheirPathsPartAndMeetAgain)
{
    // The paths leave /a/b and come back to it several times, once with an entry of another group
    // in between. A folder has to be found again and not made twice: /a/b gathers f1, f3 and f7
    // from lines that do not follow each other, and d stands first as a folder.
    const QByteArray items = "1|0|0|/a/b/f1\n1|0|0|/a/c/f2\n2|0|0|/a/b/u1\n1|0|0|/a/b/f3\n1|0|0|/a/f4\n"
                             "1|0|0|/a/b/d/f5\n1|0|0|/A/b/f6\n1|0|0|/a/b/f7\n";
    std::unique_ptr<C_RJLogsTreeItem> row(JournalRow(Logs() + "jnl.10.jnl", PlainJournal(items)));
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    const QString top = "Journal du 05/01/26 à 10:11";
    const struct {
        const char* path;
        QStringList children;
    } folders[] = {
        {"Nouveaux|/", {"a", "A"}},
        {"Nouveaux|/|a", {"b", "c", "f4"}},
        {"Nouveaux|/|a|b", {"d", "f1", "f3", "f7"}},
        {"Nouveaux|/|a|c", {"f2"}},
        {"Nouveaux|/|a|b|d", {"f5"}},
        {"Nouveaux|/|A|b", {"f6"}},
        {"Mis à jour|/|a|b", {"u1"}},
    };
    for (const auto& f : folders) {
        QTreeWidgetItem* folder = Row(entries, top, f.path);
        ASSERT_NE(folder, nullptr) << f.path;
        EXPECT_EQ(Children(folder), f.children) << f.path;
    }
}

TEST_F(HistoryTest, RowsAreListedWhenFirstExpandedInTheHeaderOrder)
{
    // b/x comes before B/w, which settles the order of two names that are equal apart from case.
    const QByteArray items = "3|0|4|b/x\n3|0|4|a/y\n3|0|4|z\n3|0|4|B/w\n";
    std::unique_ptr<C_RJLogsTreeItem> row(JournalRow(Logs() + "jnl.9.jnl", PlainJournal(items)));
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    const QString top = "Journal du 05/01/26 à 10:11";
    // Until it is expanded, a group holds only its placeholder, which shows
    // under the collapsed row so that the row gets its expansion mark; once
    // listed, the placeholder is hidden.
    QTreeWidgetItem* group = entries->topLevelItem(0)->child(0);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_FALSE(group->child(0)->isHidden());
    EXPECT_FALSE(group->isExpanded());
    EXPECT_TRUE(ShowsExpansionMark(entries, group));
    ListRow(group);
    EXPECT_TRUE(group->child(0)->isHidden());
    EXPECT_EQ(Children(group), QStringList{"Mes Documents"});
    // Row lists the rows it passes through but not the one it returns, so this folder is still
    // unlisted and its placeholder visible.
    EXPECT_FALSE(Row(entries, top, "Restaurés|Mes Documents")->child(0)->isHidden());

    // Listed after the header turned, the rows follow its order: folders first
    // either way, names that differ only by case in the journal's order.
    const struct {
        Qt::SortOrder order;
        QStringList rows;
    } orders[] = {{Qt::DescendingOrder, {"b", "B", "a", "z"}}, {Qt::AscendingOrder, {"a", "b", "B", "z"}}};
    for (const auto& o : orders) {
        entries->header()->setSortIndicator(0, o.order);
        entries->SortItems(0, o.order);
        EXPECT_EQ(Children(Row(entries, top, "Restaurés|Mes Documents")), o.rows) << o.order;
    }
}

TEST_F(HistoryTest, FillCountsEveryEntryOfItsGroupAsGrepDoes)
{
    QByteArray items;
    // The first digit runs from 1 to 9, so groups 1 to 4 get 45 entries each and the errors, 5 to
    // 9, get 220. The running number in the file name makes the paths unique, so entries cannot
    // fall together.
    for (int i = 0; i < 400; ++i)
        items += QByteArray::number(1 + i % 9) + "|0|" + QByteArray::number(i % 3 ? 0 : 4) + "|/d" +
                 QByteArray::number(i % 7) + "/e" + QByteArray::number(i % 5) + "/f" + QByteArray::number(i) + "\n";
    const QString path = Logs() + "jnl.6.jnl";
    std::unique_ptr<C_RJLogsTreeItem> row(JournalRow(path, PlainJournal(items)));
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    const QString top = "Journal du 05/01/26 à 10:11";
    const struct {
        const char* pattern;
        const char* group;
    } groups[] = {{"^1|", "Nouveaux"}, {"^2|", "Mis à jour"}, {"^3|", "Restaurés"}, {"^4|", "Effacés"},
                  {"^[5-9]|", "Erreurs"}};
    // In a basic regular expression '|' is an ordinary character, so "^1|" matches the start of an
    // entry. The summary lines start with letters and are not counted.
    for (const auto& g : groups) {
        const ProgramResult grep = RunProgram("grep", {"-c", g.pattern, path});
        ASSERT_EQ(grep.exitCode, 0);
        EXPECT_EQ(Leaves(Row(entries, top, g.group)), grep.out.trimmed().toInt()) << g.group;
    }
}

TEST_F(HistoryTest, FillKeepsLinesUpToTheLimitAndSkipsLongerOnes)
{
    const QByteArray prefix = "1|0|2|";
    const int limit = C_RJLogTree::kMaxLineBytes;
    // The prefix counts towards the limit and the newline does not: this line is exactly limit
    // bytes long and has to be kept whole.
    const QByteArray longest = prefix + QByteArray(limit - prefix.size(), 'a');
    // One byte over the limit, and one whose rest past the limit reads as an entry.
    const QByteArray over = prefix + QByteArray(limit + 1 - prefix.size(), 'b');
    const QByteArray overWithEntry = prefix + QByteArray(limit + 1 - prefix.size(), 'c') + "5|0|2|false";
    const QByteArray items = longest + "\n" + over + "\n" + overWithEntry + "\n1|0|2|after\n";
    std::unique_ptr<C_RJLogsTreeItem> row(JournalRow(Logs() + "jnl.8.jnl", PlainJournal(items)));
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    const QString top = "Journal du 05/01/26 à 10:11";
    QTreeWidgetItem* desktop = Row(entries, top, "Nouveaux|Bureau");
    ASSERT_NE(desktop, nullptr);
    // "after" shows that reading picks up again at the line following a skipped one.
    EXPECT_EQ(Children(desktop), (QStringList{QString(limit - prefix.size(), 'a'), "after"}));
    // The error group would exist if the rest of the last long line had been taken for a line of
    // its own.
    EXPECT_EQ(Row(entries, top, "Erreurs"), nullptr);
}

TEST_F(HistoryTest, CancelledBackupShowsItsSummaryAndNoEntries)
{
    std::unique_ptr<C_RJLogsTreeItem> row(
        JournalRow(Logs() + "jnl.7.jnl", "1|0|0|/x\nHEURE_DEBUT|10:00\nRESULTAT|JNL_BACKUP_USER_CANCEL\n"));
    ShowJournal(row.get(), label, entries, C_RJDisplayLabels());
    // The journal does hold an entry, /x, so the empty tree comes from the cancelled result and
    // not from a lack of lines.
    EXPECT_EQ(entries->topLevelItemCount(), 0);
    EXPECT_TRUE(label->text().contains("Annulé par l'utilisateur"));
}

TEST_F(HistoryTest, FillAndClearAskedDuringALongFillWaitForIt)
{
    QByteArray big;
    // The journal is this long so that Fill processes events before it has finished.
    for (int i = 0; i < 100000; ++i)
        big += "1|0|0|/big/d" + QByteArray::number(i % 100) + "/f" + QByteArray::number(i) + "\n";
    const QString first = WriteJournal("jnl.20.jnl", PlainJournal(big));
    const QString second = WriteJournal(21, "HEURE_DEBUT|11:00\nDATE|06/01/26 11:00\n", "4|0|2|gone\n");
    C_RJJournalSummary a, b;
    ParseJournal(a, first);
    ParseJournal(b, second);
    int pumped = 0;
    // The timer fires inside the Fill that follows. Clear and the second Fill are then requests
    // that wait until the running one has ended, and they are carried out in the order given.
    QTimer::singleShot(0, entries, [&] {
        ++pumped;
        entries->Clear();
        entries->Fill(b);
    });
    entries->Fill(a);
    // One run proves that the request came during the fill: no other event loop runs in between.
    EXPECT_EQ(pumped, 1);
    EXPECT_FALSE(entries->IsFilling());
    EXPECT_EQ(entries->CurrentPath(), second);
    // One top row, that of the second journal: nothing of the first one is left beside it.
    ASSERT_EQ(entries->topLevelItemCount(), 1);
    EXPECT_EQ(entries->topLevelItem(0)->text(0), "Journal du 06/01/26 à 11:00");
    EXPECT_NE(Row(entries, "Journal du 06/01/26 à 11:00", "Effacés|Bureau|gone"), nullptr);

    // A Clear asked last leaves the tree empty, and the same journal is read again after it.
    QTimer::singleShot(0, entries, [&] { entries->Clear(); });
    entries->Fill(a);
    EXPECT_EQ(entries->topLevelItemCount(), 0);
    EXPECT_EQ(entries->CurrentPath(), "");
    // Clear also forgets the path, so a journal shown before counts as new and is read.
    entries->Fill(b);
    EXPECT_EQ(entries->CurrentPath(), second);

    // The tree deleted while it reads: the reading stops without touching it.
    QTimer::singleShot(0, window.get(), [&] {
        delete entries;
        entries = nullptr;
    });
    // The call goes through a copy because the slot sets the member to null while Fill is still
    // running.
    C_RJLogTree* reading = entries;
    reading->Fill(a);
    // Null shows that the tree was deleted within the call, so Fill has returned without its
    // object.
    EXPECT_EQ(entries, nullptr);
}
