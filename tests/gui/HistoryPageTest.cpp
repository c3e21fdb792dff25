/*
 * Drives the history page through journal files: the tests write them into the log folder, have
 * the window read them by a click on the history tab or a refresh of the home page, then compare
 * the widgets with what was written. The current row of the operations list decides what the
 * entries list and the summary show. Files therefore have to be in place before the window is told
 * to read. The first test needs no journal and checks the layout and the empty summary.
 */
#include "ReactionsFixture.h"
#include "TreeRows.h"

#include "base/IAppCenter.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "gui/pages/PanHistory.h"
#include "gui/pages/PanHomeFreeSpace.h"
#include "gui/trees/LogTree.h"
#include "gui/trees/LogsTree.h"
#include "platform/Clock.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HistoryPageTest : public ReactionsTest {
protected:
    void SetUp() override
    {
        ReactionsTest::SetUp();
        page = GetHistoryPage();
        ASSERT_NE(page, nullptr);
        // QFile does not create missing folders, so Write() depends on this one being there.
        ASSERT_TRUE(QDir().mkpath(Logs()));
    }
    // Write() appends the file name directly, so this path has to end with a separator.
    static QString Logs() { return GetAppCenter()->GetLogsPath(); }
    // Today on the fixture's clock.
    static QByteArray Today() { return plat::Now().toString("'DATE|'dd/MM/yy HH:mm\n").toUtf8(); }
    // Replaces a file of the same name. The file is closed when the method returns, so the page
    // can read the whole text afterwards. A failed open ends this method alone, not the test that
    // called it.
    static void Write(const QString& name, const QByteArray& text)
    {
        QFile file(Logs() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void ClickHistoryTab()
    {
        // Starts from the home state, so that the click is what brings the history state on.
        states->SetState(C_RJStateManager::STATE_HOME, true);
        QTest::mouseClick(look->MainPanel()->TabBar()->Tab(TAB_HISTORY), Qt::LeftButton);
        EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_HISTORY));
    }
    void Shot(const char* name) { SaveScreenshotImage(look->MainPanel()->grab().toImage(), name); }

    C_Panel_Content_PanHistory* page = nullptr;
};

// Has no DATE line; the test appends Today() to complete it. The leading numbers 1, 2 and 7 of its
// five entries give the three groups expected below, and the size 5242880 is 5 x 1024 x 1024,
// shown as 5 Mo.
const QByteArray kBackup = "HEURE_DEBUT|09:05:00\n"
                           "1|0|0|/home/marie/Documents/rapport.odt\n"
                           "1|0|0|/home/marie/Documents/notes.txt\n"
                           "2|0|0|/home/marie/Images/vacances.jpg\n"
                           "1|1|8|Profil/Courrier entrant/Réunion lundi\n"
                           "7|0|0|/home/marie/verrou.lck : accès refusé\n"
                           "HEURE_FIN|09:12:41\nDUREE|00:07:41\nTAILLE|5242880\nDEBIT|11380\nNB_FICHIER|4\n"
                           "CODE|20\nRESULTAT|JNL_BACKUP_ERRORS\n";
// Holds an entry line of its own, so the empty entries list expected below comes from how a
// cancelled backup is shown and not from a journal without entries.
const QByteArray kCancelled = "HEURE_DEBUT|11:30:00\n1|0|0|/home/marie/a.txt\nHEURE_FIN|11:31:00\n"
                              "DUREE|00:01:00\nTAILLE|0\nDEBIT|0\nNB_FICHIER|0\nCODE|23\n"
                              "RESULTAT|JNL_BACKUP_USER_CANCEL\n";

} // namespace

TEST_F(HistoryPageTest, PanesStandWhereTheLayoutPutsThemAndTheSummaryStartsEmpty)
{
    // Each rectangle is x, y, width, height within the widget's parent. The list pane and the
    // detail pane end level, at 7 + 452 and 120 + 339, both 459; the summary ends at 116, just
    // above the detail pane.
    const struct {
        const char* name;
        QWidget* widget;
        QRect rect;
    } cases[] = {
        {"list pane", page->WestPan(), {16, 7, 236, 452}},
        {"detail pane", page->CenterPan(), {261, 120, 480, 339}},
        {"summary pane", page->OperationDescPan(), {261, 9, 480, 107}},
        {"operations list", page->WestPan()->OperationsList(), {2, 2, 232, 448}},
        {"entries list", page->CenterPan()->EntriesList(), {2, 2, 476, 334}},
        {"summary label", page->OperationDescPan()->SummaryLabel(), {9, 20, 460, 74}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.widget->geometry(), c.rect) << c.name;
    states->SetState(C_RJStateManager::STATE_HISTORY, true);
    // Grey 3-pixel borders round the two lists; none round the summary.
    for (QWidget* pane : {static_cast<QWidget*>(page->WestPan()), static_cast<QWidget*>(page->CenterPan())}) {
        // The lists start at (2, 2) in their panes, so (0, 0) and (1, 1) lie on the pane itself
        // and not on the list.
        const QImage image = pane->grab().toImage();
        for (const QPoint& p : {QPoint(0, 0), QPoint(1, 1), QPoint(image.width() - 1, image.height() - 1)})
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::gray)) << p.x();
    }
    EXPECT_NE(page->OperationDescPan()->grab().toImage().pixelColor(1, 1), QColor(Qt::gray));
    C_RJLabel* summary = page->OperationDescPan()->SummaryLabel();
    EXPECT_EQ(summary->textFormat(), Qt::RichText);
    EXPECT_EQ(summary->text(), "<TABLE><TR><TD WIDTH=150>Début : </TD><TD WIDTH=150>Fin : </TD><TD>Durée : </TD></TR>"
                               "<TR><TD>Fichiers : </TD><TD>Volume : </TD><TD>Vitesse : </TD></TR></TD></TR>"
                               "<TD><TR rowspan=3><BR>Résultat : </TR></TABLE>");
    EXPECT_EQ(page->OperationDescPan()->TitleLabel()->text(), "Opérations");
    EXPECT_TRUE(page->WestPan()->OperationsList()->isHeaderHidden());
    // The column widths are fixed and exceed the lists: 300 against 232 here, 700 against 476
    // below.
    EXPECT_EQ(page->WestPan()->OperationsList()->columnWidth(0), 300);
    EXPECT_EQ(page->CenterPan()->EntriesList()->columnWidth(0), 700);
    Shot("history-page-empty");
}

TEST_F(HistoryPageTest, HistoryTabListsTheJournalsAndChoosingOneShowsIt)
{
    // The numbers 9 and 10 matter: compared as text, jnl.9 comes after jnl.10, and a newest-first
    // order by name would wrongly put 09:05 on top.
    Write("jnl.9.jnl", kBackup + Today());
    Write("jnl.10.jnl", kCancelled + Today());
    ClickHistoryTab();
    C_RJLogsTree* list = page->WestPan()->OperationsList();
    C_RJLogTree* entries = page->CenterPan()->EntriesList();
    C_RJLabel* summary = page->OperationDescPan()->SummaryLabel();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* day = list->topLevelItem(0);
    // Both journals carry the same date, so they share one day row.
    ASSERT_EQ(day->childCount(), 2);
    EXPECT_EQ(day->child(0)->text(0), "11:30 : Sauvegarde Automatique");
    EXPECT_EQ(day->child(1)->text(0), "09:05 : Sauvegarde");
    // The first row, the newest, is current and shown: a cancelled backup has no entries.
    EXPECT_EQ(list->currentItem(), day->child(0));
    EXPECT_EQ(entries->topLevelItemCount(), 0);
    // The apostrophe may be in the label's text either escaped or plain; both forms are accepted.
    EXPECT_TRUE(summary->text().contains("Résultat : Annulé par l&#39;utilisateur")
                || summary->text().contains("Résultat : Annulé par l'utilisateur"))
        << summary->text().toStdString();
    Shot("history-page-cancelled");

    // Changing the current row is enough to refill both panes, without a click or a turn of the
    // event loop.
    list->setCurrentItem(day->child(1));
    EXPECT_TRUE(summary->text().contains("Début : 09:05</TD><TD WIDTH=150>Fin : 09:12</TD><TD>Durée : 00:07:41"));
    EXPECT_TRUE(summary->text().contains("Volume : 5 Mo"));
    EXPECT_TRUE(summary->text().contains("Résultat : Des erreurs ont été détectées"));
    ASSERT_EQ(entries->topLevelItemCount(), 1);
    QTreeWidgetItem* top = entries->topLevelItem(0);
    top->child(0)->setExpanded(true);
    QStringList groups;
    for (int i = 0; i < top->childCount(); ++i)
        groups << top->child(i)->text(0);
    EXPECT_EQ(groups, (QStringList{"Nouveaux", "Mis à jour", "Erreurs"}));
    ExpandEveryRow(entries);
    Shot("history-page-backup");
}

TEST_F(HistoryPageTest, HomeLabelShowsTheLastBackup)
{
    // The later journal, of 03/01/26, has code 30 and is passed over: the label names the one with
    // code 20, of 02/01/26, and drops its time.
    Write("jnl.3.jnl", "CODE|20\nDATE|02/01/26 10:00\n");
    Write("jnl.4.jnl", "CODE|30\nDATE|03/01/26 10:00\n");
    look->RefreshHome();
    EXPECT_EQ(home->HtmlPan()->FreeSpacePan()->OperationValue()->text(), "Sauvegarde le 02/01/26");
}
