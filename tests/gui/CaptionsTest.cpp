// Every caption of the window and of the boxes it opens fits: each visible
// label's and button's text is no wider than the room its widget gives it, or
// the label wraps. One line of a table per state of the window and per box;
// each state is saved as a screenshot "captions-<name>".
#include "CaptionFit.h"
#include "ReactionsFixture.h"

#include "base/Translator.h"
#include "gui/BackLook.h"
#include "gui/PanelContent.h"
#include "gui/PanelHeader.h"
#include "gui/PanelMain.h"
#include "gui/ProgressInfo.h"
#include "gui/ReportDialog.h"
#include "gui/kit/MessageBox.h"
#include "gui/kit/ProgressBox.h"
#include "gui/kit/Style.h"
#include "gui/pages/PanAdvancedSelection.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanDelete.h"
#include "gui/pages/PanRestore.h"
#include "gui/pages/PanSave.h"
#include "gui/pages/PanSaveAction.h"
#include "gui/pages/PanSaveMenu.h"
#include "gui/trees/FilterTree.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds caption measuring to the reactions fixture. A test brings the window or a box into some
// state, then Check() reports the captions that are too wide and saves the picture.
class CaptionsTest : public ReactionsTest {
protected:
    void SetUp() override
    {
        ReactionsTest::SetUp();
        // The measuring asks the application's own style for its fonts and contents rectangles.
        // Under another style the cast gives null, and the fatal assertion keeps the test body
        // from running.
        style = qobject_cast<const C_RJStyle*>(QApplication::style());
        ASSERT_NE(style, nullptr);
        // CaptionMisfits skips widgets that are not visible, so with a hidden window the checks
        // would pass without measuring anything.
        gui->show();
    }
    // The captions of `root` as it shows now; its picture is saved.
    void Check(const QString& name, QWidget& root)
    {
        // ADD_FAILURE does not stop the loop, so one run lists all the misfits of a state, each
        // with its width and its room.
        for (const S_CaptionMisfit& misfit : CaptionMisfits(root, *style))
            ADD_FAILURE() << name.toStdString() << ": " << misfit.widget.toStdString() << " is " << misfit.width
                          << " px wide in " << misfit.room << " px";
        EXPECT_TRUE(SaveScreenshotImage(root.grab().toImage(), QStringLiteral("captions-") + name));
    }
    void State(int state) { states->SetState(state, true); }
    // The config state is entered before the form is chosen, so the form is picked on the page
    // being shown.
    void ConfigForm(int form)
    {
        State(C_RJStateManager::STATE_CONFIG);
        GetConfigPage()->ShowConfigForm(form);
    }
    // Gives null when the page at that index is of another type; the caller asserts on it before
    // use.
    template <class Page>
    Page* ContentPage(int page) const
    {
        return dynamic_cast<Page*>(look->MainPanel()->Content()->Page(page));
    }

    const C_RJStyle* style = nullptr;
};

// A backup under way with every figure of the footer given.
C_RJProgressInfo FilesUnderWay()
{
    // The figures are chosen to fill the footer, not to agree with each other: 123456789 of
    // 9876543210 is about 1 percent, while the percentage says 42.
    C_RJProgressInfo info;
    info.text = QStringLiteral("/home/camille/Documents/Comptes/releve-2023-12.pdf");
    info.text2 = QStringLiteral("(1,2 Mo)");
    info.itemNumber = 12345;
    info.itemCount = 67890;
    info.sizeDone = 123456789;
    info.itemSize = 1234567;
    // Larger than 32 bits can hold (4294967295 at most), so the total has to stay 64-bit on its
    // way to the footer.
    info.sizeTotal = 9876543210;
    info.percent = 42;
    return info;
}

} // namespace

// Walks the window through a table of states. The order of the rows matters: "save-changed" and
// "save-saved" do not enter a state themselves but build on the page that "save" opened.
TEST_F(CaptionsTest, EveryStateOfTheWindowShowsItsCaptionsWhole)
{
    C_RJConfigFile& coreStore = gui->GetCoreStore();
    coreStore.Set("serial", "DEMO0001");
    coreStore.Set("last_backup", "16/05/24 20:00");
    coreStore.Set("usedsize", "1234567890");
    coreStore.Set("maxsize", "10737418240");
    // The values above went straight into the store, so the header and the home page are refreshed
    // by hand to show them.
    look->MainPanel()->Header()->Refresh();
    home->Refresh();
    auto* save = ContentPage<C_Panel_Content_PanSave>(PAGE_SAVE);
    auto* restore = ContentPage<C_Panel_Content_PanRestore>(PAGE_RESTORE);
    auto* remove = ContentPage<C_Panel_Content_PanDelete>(PAGE_DELETE);
    ASSERT_TRUE(save && restore && remove);
    C_Panel_Content_PanSave_MenuPan_Action_QUELTA* action = save->MenuPan()->ActionPan();
    C_Panel_AdvancedSelection* advanced = look->AdvancedSelection();

    const struct {
        const char* name;
        std::function<void()> show;
    } cases[] = {
        {"home", [&] { State(C_RJStateManager::STATE_HOME); }},
        {"home-backing-up",
         [&] {
             State(C_RJStateManager::STATE_BACKING_UP);
             look->ShowFooterProgress(true);
             look->ShowProgress(FilesUnderWay());
         }},
        {"history", [&] { State(C_RJStateManager::STATE_HISTORY); }},
        {"save", [&] { State(C_RJStateManager::STATE_SAVE); }},
        // What the controller shows once the selection changed, then once it is saved.
        {"save-changed",
         [&] {
             // Shown directly instead of through a change in the selection, because only the
             // captions matter here.
             action->SaveButton()->show();
             action->CancelButton()->show();
         }},
        {"save-saved", [&] { action->SetSelectionChanged(true); }},
        {"config-general", [&] { ConfigForm(CONFIG_FORM_GENERAL); }},
        {"config-versions", [&] { ConfigForm(CONFIG_FORM_VERSIONS); }},
        {"config-planning", [&] { ConfigForm(CONFIG_FORM_PLANNING); }},
        {"config-password", [&] { ConfigForm(CONFIG_FORM_PASSWORD); }},
        {"config-email", [&] { ConfigForm(CONFIG_FORM_EMAIL); }},
        {"config-reports", [&] { ConfigForm(CONFIG_FORM_REPORTS); }},
        {"config-tmp-folder", [&] { ConfigForm(CONFIG_FORM_TMP_FOLDER); }},
        {"config-advanced", [&] { ConfigForm(CONFIG_FORM_ADVANCED); }},
        {"config-password-set",
         [&] {
             // Stays in the store for the following rows, so "config-gate" enters the config page
             // with a password set.
             gui->GetGuiStore().Set("password", "pbkdf2-sha256$1$00$00");
             GetConfigPage()->ShowConfigForm(CONFIG_FORM_PASSWORD);
         }},
        {"config-gate", [&] { State(C_RJStateManager::STATE_CONFIG); }},
        {"restore",
         [&] {
             State(C_RJStateManager::STATE_RESTORE);
             // As once a row is ticked, over a large store.
             restore->MenuPan()->RestoreButton()->show();
             // 999 << 30 is 1072668082176, which does not fit a 32-bit int; the Q_INT64_C literal
             // makes the shift 64-bit.
             restore->TreePan()->InfoLabel()->setText(
                 C_RJStateManager::RestoreSummary(Q_INT64_C(999) << 30, 1234567));
         }},
        {"restore-running",
         [&] {
             State(C_RJStateManager::STATE_RESTORING);
             look->ShowProgress(FilesUnderWay());
         }},
        {"delete",
         [&] {
             State(C_RJStateManager::STATE_DELETE);
             remove->MenuPan()->CleanButton()->show();
         }},
        {"delete-password", [&] { State(C_RJStateManager::STATE_DELETE_PASSWORD); }},
        {"data", [&] { State(C_RJStateManager::STATE_DATA); }},
        {"advanced-selection", [&] { State(C_RJStateManager::STATE_ADVANCED_SHOWN); }},
        // The known applications listed, a personal filter added and clicked.
        {"advanced-selection-personal",
         [&] {
             // The steps depend on each other: the fields are filled before the add button is
             // clicked, and only then is there a row to look for.
             QTest::mouseClick(advanced->AllAppsButton(), Qt::LeftButton);
             C_Panel_AdvancedSelection_MenuPan_AddSelectionPan* add = advanced->MenuPan()->AddPan();
             add->TitleField()->setText(QStringLiteral("Photos"));
             add->ExtensionField()->setText(QStringLiteral("jpg"));
             QTest::mouseClick(add->AddButton(), Qt::LeftButton);
             C_RJTreeFilter* tree = advanced->TreePan()->Tree();
             // The recursive flag is needed to find rows below the top level, and the exact match
             // keeps out titles that merely contain the word.
             const QList<QTreeWidgetItem*> rows = tree->findItems(QStringLiteral("Photos"),
                                                                  Qt::MatchExactly | Qt::MatchRecursive);
             // Inside a lambda a fatal assertion returns from the lambda only; it keeps first()
             // from an empty list, but the loop still goes on to Check().
             ASSERT_EQ(rows.size(), 1);
             // Emitting the signal spares the test from scrolling to the row and working out where
             // it lies.
             emit tree->itemClicked(rows.first(), 0);
         }},
    };
    for (const auto& c : cases) {
        // Each starts from the idle window.
        states->SetState(C_RJStateManager::STATE_BACKING_UP, false);
        // Just the two running states are switched off between rows. Buttons shown, texts set and
        // stored values carry over to the next one.
        states->SetState(C_RJStateManager::STATE_RESTORING, false);
        c.show();
        Check(QString::fromLatin1(c.name), *gui);
    }
}

TEST_F(CaptionsTest, EveryMessageBoxShowsItsCaptionsWhole)
{
    C_RJMessageBox* box = look->MessageBox();
    // Replaces the fixture's fake, which draws nothing, with the look's real box.
    behavior->SetMessageBox(box);
    const struct {
        const char* name;
        std::function<void()> open;
    } boxes[] = {
        {"box-ok", [&] { behavior->PopupOk(RJT::tr("Votre selection de sauvegarde est vide.")); }},
        {"box-yes-no", [&] { behavior->PopupYesNo(RJT::tr("Voulez-vous creer ce dossier ?")); }},
        {"box-yes-no-countdown",
         [&] {
             behavior->PopupYesNoAuto(RJT::tr("Voulez-vous que cette sauvegarde se relance automatiquement ?"));
         }},
        {"box-version", [&] { behavior->displayInfos(); }},
        // The home page's stop button once files were sent: three answers.
        {"box-stop-backup",
         [&] {
             // The backup state comes first, so that the click lands on the stop button while a
             // backup is shown as running.
             states->SetState(C_RJStateManager::STATE_BACKING_UP, true);
             QTest::mouseClick(manual->StopButton(), Qt::LeftButton);
         }},
        // The close button on a desktop without a notification area.
        {"box-close-question",
         [&] {
             C_RJBackGUI::SetTrayAvailableForTests(false);
             behavior->minimizing();
         }},
    };
    // open() blocks in the box's modal loop, so the box can be examined only from a timer that
    // fires inside that loop.
    for (const auto& entry : boxes) {
        // Looked at once the box's modal loop runs (showing a splash-screen
        // window runs the events once before), then closed without an answer.
        const int outerLoops = QThread::currentThread()->loopLevel();
        bool shown = false;
        QTimer whenShown;
        QObject::connect(&whenShown, &QTimer::timeout, [&] {
            // Visibility alone is not enough. The loop level must also exceed the one outside: if
            // the test runs at level 0, the handler waits for level 1. Until then it returns and
            // tries again 10 ms later.
            if (!box->isVisible() || QThread::currentThread()->loopLevel() <= outerLoops)
                return;
            // Stopped first, so that events processed during the check cannot bring the handler in
            // a second time.
            whenShown.stop();
            shown = true;
            Check(QString::fromLatin1(entry.name), *box);
            // Closing the box ends the modal loop; without it open() below would not return.
            box->on_buttonClick();
        });
        whenShown.start(10);
        entry.open();
        // A box that was refused or never appeared would otherwise go unnoticed, since Check()
        // would simply not have run.
        EXPECT_TRUE(shown) << entry.name;
    }
}

// These popups do not block: each callback returns the widget already showing, so it can be
// checked directly, without a timer.
TEST_F(CaptionsTest, EveryOtherPopupShowsItsCaptionsWhole)
{
    const struct {
        const char* name;
        std::function<QWidget*()> show;
    } popups[] = {
        {"report-dialog",
         [&]() -> QWidget* {
             behavior->reportShortcut();
             // The shortcut returns nothing, so the dialog is looked up among the window's
             // children; null means that none was created.
             return gui->findChild<C_RJReportDialog*>();
         }},
        {"progress-box",
         [&]() -> QWidget* {
             look->ProgressBox()->ShowOver(gui.get());
             return look->ProgressBox();
         }},
    };
    for (const auto& popup : popups) {
        QWidget* shown = popup.show();
        ASSERT_NE(shown, nullptr) << popup.name;
        EXPECT_TRUE(shown->isVisible()) << popup.name;
        Check(QString::fromLatin1(popup.name), *shown);
        // Only hidden, not deleted, because neither popup belongs to the test.
        shown->hide();
    }
}
