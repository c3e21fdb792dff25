/*
 * Turns the save page's clicks into writes of the selection file, size calculations sent to the
 * core, and page switches. Init wires the buttons and the tree to the slots. Slots that keep the
 * selection go through WriteSelection and those that drop it through DiscardChanges, so the
 * calculation display learns of both outcomes. The calculation button's caption is the state that
 * tells whether a calculation runs: CalculateClik changes it, StopRunningCalculation reads it and
 * puts it back.
 */
#include "gui/BehaviorSave.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/BehaviorHome.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/StateManager.h"
#include "gui/Systray.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanSave.h"
#include "gui/pages/PanSaveAction.h"
#include "gui/pages/PanSaveMenu.h"
#include "gui/trees/BackTree.h"

#include <algorithm>
#include <optional>

namespace {

// The position of "Oui" in the button list LeavingPage passes to AskQuestion; reordering that list
// changes what this number means.
constexpr int kAnswerYes = 0;

void LogSlot(const char* slot)
{
    LogText(2, QStringLiteral("C_Behavior_Save::") + QLatin1String(slot) + QStringLiteral("()"));
}

// Needs an existing save page: Init has checked for one before it connects the slots that call
// this.
C_Panel_Content_PanSave_MenuPan_Action_QUELTA* ActionPan()
{
    return GetSavePage()->MenuPan()->ActionPan();
}

// Null while there is no save page, which StopRunningCalculation takes as nothing to stop.
C_RJButton* CalculateButton()
{
    C_Panel_Content_PanSave* page = GetSavePage();
    return page ? page->MenuPan()->SelectionPan()->CalculateButton() : nullptr;
}

C_RJBackTree* Tree()
{
    return GetSavePage()->TreePan()->Tree();
}

} // namespace

QString SelectionFilePath()
{
    return GetAppCenter()->GetUserDataPath() + QStringLiteral("dossiers.txt");
}

// Kept apart from the selection file, so that calculating unsaved changes does not overwrite the
// saved selection.
QString CalculationFilePath()
{
    return GetAppCenter()->GetTmpPath() + QStringLiteral("calculate.txt");
}

bool StopRunningCalculation(C_RJBehavior* behavior)
{
    C_RJButton* button = CalculateButton();
    // The caption is compared in translated form, as it was set. Any text other than the
    // translation of "Calculer" counts as a running calculation, so whoever sets the caption must
    // use the same source string.
    if (!button || button->text() == RJT::tr("Calculer"))
        return false;
    C_RJCommand stop(CMD_CALCULATE);
    // The cancel repeats the start's command id and file path, with the answer set to 0.
    stop.AddQString(CalculationFilePath());
    stop.SetAnswer(0);
    behavior->Send(&stop);
    // The caption goes back at once, without waiting for the core, so a second call finds nothing
    // to stop and sends nothing.
    button->setText(RJT::tr("Calculer"));
    return true;
}

bool C_Behavior_Save::Init()
{
    C_Panel_Content_PanSave* page = GetSavePage();
    if (!page)
        return false;
    C_Panel_Content_PanSave_MenuPan_Action_QUELTA* action = page->MenuPan()->ActionPan();
    C_RJBackTree* tree = page->TreePan()->Tree();
    // The tree and the calculation mark now refer to each other's owners through raw pointers;
    // Shut takes both links back.
    tree->SetBoxLock(Behavior());
    Behavior()->SetCalculationMarkLabel(page->MenuPan()->SelectionPan()->DotsLabel());

    // Filling an array makes each connect run even after one has failed, which a chain of && would
    // not do. Init succeeds only when all of them did.
    const bool connected[] = {
        bool(connect(action->AdvancedButton(), &QPushButton::clicked, this,
                     &C_Behavior_Save::onAdvancedSelectionButtonClicked)),
        bool(connect(action->SaveButton(), &QPushButton::clicked, this, &C_Behavior_Save::SaveClik)),
        bool(connect(action->CancelButton(), &QPushButton::clicked, this, &C_Behavior_Save::RestoreClik)),
        bool(connect(action->SaveNowButton(), &QPushButton::clicked, this, &C_Behavior_Save::SaveNowClick)),
        bool(connect(action->SavePlannedButton(), &QPushButton::clicked, this, &C_Behavior_Save::SavePlannifClick)),
        bool(connect(action->RefreshButton(), &QPushButton::clicked, this, &C_Behavior_Save::RefreshClick)),
        bool(connect(CalculateButton(), &QPushButton::clicked, this, &C_Behavior_Save::CalculateClik)),
        bool(connect(tree, &C_RJBackTree::isChecked, this, &C_Behavior_Save::onChecked)),
        bool(connect(tree, &QTreeWidget::itemDoubleClicked, this, &C_Behavior_Save::PreviewClick)),
    };
    return std::all_of(std::begin(connected), std::end(connected), [](bool ok) { return ok; });
}

// The tree outlives the behaviour until the look shuts.
bool C_Behavior_Save::Shut()
{
    // A missing page is no failure here: there is then no tree to take the pointer from.
    if (C_Panel_Content_PanSave* page = GetSavePage())
        page->TreePan()->Tree()->SetBoxLock(nullptr);
    Behavior()->SetCalculationMarkLabel(nullptr);
    return true;
}

void C_Behavior_Save::onAdvancedSelectionButtonClicked()
{
    LogSlot("onAdvancedSelectionButtonClicked");
    GetBackGUI()->GetStateManager()->SetState(C_RJStateManager::STATE_ADVANCED_SHOWN, true);
}

// The change is always accepted.
void C_Behavior_Save::onChecked(C_RJTreeItem4State*, int, bool&)
{
    LogSlot("onChecked");
    C_Panel_Content_PanSave_MenuPan_Action_QUELTA* action = ActionPan();
    // isHidden() looks at the button's own state, not at whether its page is on screen. While the
    // immediate backup button is offered, Save and Cancel are not brought up.
    if (action->SaveNowButton()->isHidden()) {
        action->SaveButton()->show();
        action->CancelButton()->show();
    }
}

// A failed write keeps the buttons, so the user can try again.
void C_Behavior_Save::SaveClik()
{
    LogSlot("SaveClik");
    if (!WriteSelection())
        return;
    HideSaveButtons();
    SetTrayIdle();
}

// Undoes the ticks made since the last save: DiscardChanges reads the selection file back into the
// tree and stops a calculation of the dropped changes.
void C_Behavior_Save::RestoreClik()
{
    LogSlot("RestoreClik");
    HideSaveButtons();
    DiscardChanges();
    SetTrayIdle();
}

// The calculation file keeps the selection unsaved; without it written no
// calculation starts.
void C_Behavior_Save::CalculateClik()
{
    LogSlot("CalculateClik");
    // The one button toggles: a click while a calculation runs only stops it, and the next click
    // starts a new one.
    if (StopRunningCalculation(Behavior()))
        return;
    const QString file = CalculationFilePath();
    // The old file goes first, so that an earlier selection is not left in place when the write
    // below fails.
    RemoveFile(file);
    if (!Tree()->SaveSelection(file, true)) {
        Behavior()->PopupOk(RJT::tr("Impossible de preparer le calcul de votre selection."));
        return;
    }
    Behavior()->SendIdString(CMD_CALCULATE, file);
    // Tells the display whose selection is being counted. With no unsaved change the result is
    // stored as soon as it is final; otherwise it is held until the selection is saved.
    Behavior()->CalculationDisplay().Started(!Tree()->IsModified());
    CalculateButton()->setText(RJT::tr("Arreter"));
}

void C_Behavior_Save::RefreshClick()
{
    LogSlot("RefreshClick");
    Tree()->Refresh();
}

void C_Behavior_Save::PreviewClick(QTreeWidgetItem* item, int)
{
    LogSlot("PreviewClick");
    Tree()->PreviewClick(item);
}

// The selection must be on disk before the backup is asked for, because the core backs up from
// that file. A failed write therefore leaves the user on this page with nothing started.
void C_Behavior_Save::SaveNowClick()
{
    if (!WriteSelection())
        return;
    SetTrayIdle();
    ToSelectionUnchanged();
    GetBackGUI()->GetStateManager()->SetState(C_RJStateManager::STATE_HOME, true);
    GetBackGUI()->GetLook()->MainPanel()->TabBar()->SetTabsEnabled(true);
    // Without a home controller of this type the selection stays saved and the home page open, but
    // no backup is requested.
    if (auto* home = dynamic_cast<C_RJBehavior_Home*>(Behavior()->GetController(CONTROLLER_HOME)))
        home->ManualBackupClick();
}

// The planning grid's Monday time and the configuration menu's rows come
// with the configuration page; until then the time is empty.
void C_Behavior_Save::SavePlannifClick()
{
    if (!WriteSelection())
        return;
    SetTrayIdle();
    const QString mondayTime;
    Behavior()->PopupOk(RJT::tr("Vous allez etre dirige vers l'ecran de planification. Vous pourrez y configurer "
                                "les horaires de sauvegardes automatiques du logiciel")
                        + QStringLiteral(". ")
                        + RJT::tr("Par defaut le logiciel a ete configure a l'heure d'installation du logiciel soit")
                        + QLatin1Char(' ') + mondayTime + QLatin1Char(' ') + RJT::tr("du lundi au vendredi."));
    ToSelectionUnchanged();
    GetBackGUI()->GetStateManager()->SetState(C_RJStateManager::STATE_CONFIG, true);
    GetBackGUI()->GetLook()->MainPanel()->TabBar()->SetTabsEnabled(true);
}

// The question is bracketed like the behaviour's boxes: when another box is
// open the selection is left as it is. A "Oui" whose write fails keeps the
// changes in the tree.
void C_Behavior_Save::LeavingPage()
{
    // Comes before the test for changes, so a calculation of the saved selection is stopped too.
    StopRunningCalculation(Behavior());
    C_Panel_Content_PanSave* page = GetSavePage();
    if (!page || !page->TreePan()->Tree()->IsModified())
        return;
    HideSaveButtons();
    const std::optional<int> answer = Behavior()->AskQuestion(
        "LeavingPage", {{QT_TRANSLATE_NOOP("RJT", "Oui"), 40}, {QT_TRANSLATE_NOOP("RJT", "Non"), 40}},
        RJT::tr("Enregistrer les modifications apportees a votre selection ?"), I_RJMessageBox::WARNING);
    if (!answer)
        return;
    if (*answer == kAnswerYes)
        WriteSelection();
    else
        DiscardChanges();
}

bool C_Behavior_Save::WriteSelection()
{
    if (Tree()->SaveSelection(SelectionFilePath(), false)) {
        // Told only after a successful write, since the display may now store a held result as the
        // saved selection's figure.
        Behavior()->CalculationDisplay().SelectionSaved();
        return true;
    }
    Behavior()->PopupOk(RJT::tr("Impossible d'enregistrer votre selection."));
    return false;
}

// The size box follows: it shows the saved selection's figure again, and a
// calculation of the dropped changes is stopped.
void C_Behavior_Save::DiscardChanges()
{
    Tree()->RestoreSelection(SelectionFilePath());
    // True only for a calculation of the dropped changes that has not ended; one of the saved
    // selection goes on. When LeavingPage has already stopped it, the button reads "Calculer"
    // again and this second stop sends nothing.
    if (Behavior()->CalculationDisplay().SelectionDiscarded())
        StopRunningCalculation(Behavior());
}

void C_Behavior_Save::HideSaveButtons()
{
    ActionPan()->SaveButton()->hide();
    ActionPan()->CancelButton()->hide();
}

// The tray icon may be absent; saving and reverting work without it.
void C_Behavior_Save::SetTrayIdle()
{
    if (C_RJSystray* tray = GetBackGUI()->GetTray())
        tray->SetState(C_RJSystray::STATE_IDLE);
}

// Used by the two slots that leave the page after a successful write, before they set the next
// state.
void C_Behavior_Save::ToSelectionUnchanged()
{
    ActionPan()->SetSelectionChanged(false);
    HideSaveButtons();
}
