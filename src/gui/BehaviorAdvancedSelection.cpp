/*
 * Turns clicks in the advanced selection window into edits of its filter tree and keeps the side
 * panes in step with the clicked row. Init wires the buttons and the tree to the slots, which
 * reach the widgets through the small lookup helpers. Adding, removing and renaming change the
 * tree alone; onSaveClicked has the tree save itself. Cancelling and a successful save both end in
 * CloseAndReload, which closes the window and fills the tree again, so unsaved edits vanish there.
 */
#include "gui/BehaviorAdvancedSelection.h"

#include "base/Log.h"
#include "data/FilterLine.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/StateManager.h"
#include "gui/Systray.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanAdvancedSelection.h"
#include "gui/trees/FilterTree.h"

#include <QRegularExpression>

#include <algorithm>
#include <QLineEdit>

namespace {

void LogSlot(const char* slot)
{
    LogText(2, QStringLiteral("C_Behavior_AdvancedSelection::") + QLatin1String(slot) + QStringLiteral("()"));
}

// Looked up afresh on each call, with no null check along the way: the look and this window must
// exist before Init or a slot runs.
C_Panel_AdvancedSelection* Window()
{
    return GetBackGUI()->GetLook()->AdvancedSelection();
}

C_Panel_AdvancedSelection_MenuPan* Menu()
{
    return Window()->MenuPan();
}

C_RJTreeFilter* Tree()
{
    return Window()->TreePan()->Tree();
}

// The cast is unchecked, so each row of the tree must be a C_RJTreeFilterItem. A null item stays
// null, which the two tests below answer with false.
C_RJTreeFilterItem* Row(QTreeWidgetItem* item)
{
    return static_cast<C_RJTreeFilterItem*>(item);
}

// Only a group directly under the personal row passes. The personal row itself does not, as it is
// not its own parent.
bool IsPersonalGroup(const C_RJTreeFilterItem* row)
{
    return row && row->group && row->QTreeWidgetItem::parent() == Tree()->PersonalRow();
}

bool IsPersonalExtension(const C_RJTreeFilterItem* row)
{
    // A row without a parent gives null here, and IsPersonalGroup turns that into false.
    return row && !row->group && IsPersonalGroup(row->Parent());
}

} // namespace

bool C_Behavior_AdvancedSelection::Init()
{
    C_Panel_AdvancedSelection* window = Window();
    C_Panel_AdvancedSelection_MenuPan* menu = window->MenuPan();
    // Filling an array attempts each connection even after one has failed; a chain of && would
    // stop at the first failure.
    const bool connected[] = {
        bool(connect(window->CancelButton(), &C_RJButton::clicked, this,
                     &C_Behavior_AdvancedSelection::onCancelButtonClicked)),
        bool(connect(window->AllAppsButton(), &C_RJButton::clicked, this,
                     &C_Behavior_AdvancedSelection::onAddAllClicked)),
        bool(connect(window->SaveButton(), &C_RJButton::clicked, this, &C_Behavior_AdvancedSelection::onSaveClicked)),
        bool(connect(menu->AddPan()->AddButton(), &C_RJButton::clicked, this,
                     &C_Behavior_AdvancedSelection::onAddClicked)),
        bool(connect(menu->DelPan()->DelButton(), &C_RJButton::clicked, this,
                     &C_Behavior_AdvancedSelection::onDelClicked)),
        bool(connect(menu->UpdPan()->UpdButton(), &C_RJButton::clicked, this,
                     &C_Behavior_AdvancedSelection::onUpdClicked)),
        bool(connect(Tree(), &QTreeWidget::itemClicked, this, &C_Behavior_AdvancedSelection::onNodeClicked)),
    };
    return std::all_of(std::begin(connected), std::end(connected), [](bool ok) { return ok; });
}

bool C_Behavior_AdvancedSelection::Shut()
{
    return true;
}

void C_Behavior_AdvancedSelection::HideEditPanes()
{
    Menu()->DelPan()->hide();
    Menu()->UpdPan()->hide();
}

void C_Behavior_AdvancedSelection::CloseAndReload()
{
    GetBackGUI()->GetStateManager()->SetState(C_RJStateManager::STATE_ADVANCED_CLOSED, true);
    HideEditPanes();
    Window()->AllAppsButton()->setText(RJT::tr("Ajouter les applications connues"));
    // Must change together with the button's text: onAddAllClicked picks its direction from this
    // flag, while the user goes by the text.
    allAppsShown = false;
    Tree()->Populate();
}

void C_Behavior_AdvancedSelection::onCancelButtonClicked()
{
    LogSlot("onCancelButtonClicked");
    CloseAndReload();
}

void C_Behavior_AdvancedSelection::onAddClicked()
{
    LogSlot("onAddClicked");
    C_Panel_AdvancedSelection_MenuPan_AddSelectionPan* pane = Menu()->AddPan();
    const QString title = pane->TitleField()->text();
    const QString extension = pane->ExtensionField()->text();
    // An empty field ends the request silently, without a box.
    if (title.isEmpty() || extension.isEmpty())
        return;
    // One forbidden character anywhere is enough: "docx" passes, while "*.docx" and "tar.gz" are
    // refused.
    if (extension.contains(QRegularExpression(QStringLiteral("[.?|*/\\\\:<>\"]")))) {
        Behavior()->PopupOk(RJT::tr("Une extension ne peut contenir les caracteres suivant :")
                            + QStringLiteral("\n\\ / : * ? \" < > | ."));
        return;
    }
    Tree()->AddFilter(FilterLine(title, extension), nullptr);
}

void C_Behavior_AdvancedSelection::onDelClicked()
{
    LogSlot("onDelClicked");
    C_RJTreeFilterItem* row = Row(Tree()->currentItem());
    // Nothing may be selected, or the current row may be a system one; both end here, before the
    // delete.
    if (!IsPersonalGroup(row) && !IsPersonalExtension(row)) {
        LogText(2, QStringLiteral("C_Behavior_AdvancedSelection::onDelClicked() > not a personal row"));
        return;
    }
    // Deleting the item also takes it out of the tree, and a group takes its extensions with it.
    // The row must not be used after this.
    delete row;
    Tree()->viewport()->update();
    // The panes still describe the deleted row, so they go too.
    HideEditPanes();
}

void C_Behavior_AdvancedSelection::onUpdClicked()
{
    LogSlot("onUpdClicked");
    C_RJTreeFilterItem* row = Row(Tree()->currentItem());
    if (!IsPersonalGroup(row)) {
        LogText(2, QStringLiteral("C_Behavior_AdvancedSelection::onUpdClicked() > not a personal group"));
        return;
    }
    const QString title = Menu()->UpdPan()->TitleField()->text();
    row->setText(0, title);
    // The other panes show the group's title as well and would otherwise keep the old one.
    Menu()->AddPan()->TitleField()->setText(title);
    Menu()->DelPan()->SubjectLabel()->setText(title);
}

void C_Behavior_AdvancedSelection::onNodeClicked(QTreeWidgetItem* item, int)
{
    LogSlot("onNodeClicked");
    C_Panel_AdvancedSelection_MenuPan* menu = Menu();
    C_RJTreeFilterItem* row = Row(item);
    if (IsPersonalGroup(row)) {
        menu->DelPan()->show();
        menu->UpdPan()->show();
        menu->AddPan()->TitleField()->setText(row->text(0));
        menu->AddPan()->ExtensionField()->clear();
        menu->DelPan()->SubjectLabel()->setText(row->text(0));
        menu->UpdPan()->TitleField()->setText(row->text(0));
    } else if (IsPersonalExtension(row)) {
        const QString group = row->Parent()->text(0);
        menu->DelPan()->show();
        // Renaming applies to groups only, so an extension row offers removal alone.
        menu->UpdPan()->hide();
        menu->AddPan()->TitleField()->setText(group);
        menu->AddPan()->ExtensionField()->setText(row->text(0));
        // For the extension "raw" in the group "Photos" the label reads "Photos : *.raw".
        menu->DelPan()->SubjectLabel()->setText(group + QStringLiteral(" : *.") + row->text(0));
    } else {
        HideEditPanes();
    }
}

void C_Behavior_AdvancedSelection::onAddAllClicked()
{
    LogSlot("onAddAllClicked");
    C_RJButton* button = Window()->AllAppsButton();
    button->setEnabled(false);
    QWidget* main = GetBackGUI();
    main->setCursor(Qt::WaitCursor);
    // The text set in each branch names what the next click will do, and the flag is flipped to
    // match once the tree has changed.
    if (allAppsShown) {
        Tree()->ClearSystemFilters(true);
        button->setText(RJT::tr("Ajouter les applications connues"));
    } else {
        Tree()->PopulateSystemFilters(false);
        button->setText(RJT::tr("Retirer les applications connues"));
    }
    main->setCursor(Qt::ArrowCursor);
    allAppsShown = !allAppsShown;
    button->setEnabled(true);
}

void C_Behavior_AdvancedSelection::onSaveClicked()
{
    LogSlot("onSaveClicked");
    // On failure the window stays open with the edits still in the tree; going on to
    // CloseAndReload would discard them before the user could correct the conflicts.
    if (!Tree()->Save()) {
        Behavior()->PopupOk(RJT::tr("Votre selection comporte des conflits, veuillez les corriger."));
        return;
    }
    // The tray's empty state reads the filter file again.
    if (C_RJSystray* tray = GetBackGUI()->GetTray())
        tray->SetState(C_RJSystray::STATE_IDLE);
    CloseAndReload();
}
