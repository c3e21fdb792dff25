#pragma once

#include "gui/PageController.h"

class C_RJBackTree;
class C_RJTreeItem4State;
class QString;
class QTreeWidgetItem;

// The selection file the core backs up from, and the file a size calculation
// reads.
QString SelectionFilePath();
QString CalculationFilePath();

// While the calculation button does not read "Calculer", asks the core to
// cancel the calculation and gives the button its "Calculer" back; false
// when none ran.
bool StopRunningCalculation(C_RJBehavior* behavior);

// The save page's controller: saves or reverts the selection, starts and
// stops its size calculation, refreshes and previews in the tree, opens the
// advanced selection and leads to an immediate or a planned backup. Every
// write of the selection is checked: a failed one is reported and starts
// nothing.
class C_Behavior_Save : public C_RJPageController {
    Q_OBJECT
public:
    using C_RJPageController::C_RJPageController;

    // The nine connections; the behaviour becomes the tree's box bracket and
    // drives the page's calculation mark.
    bool Init() override;
    bool Shut() override;

    // The tab bar's click, before the page switches: stops a running
    // calculation and, with unsaved changes, asks whether to keep them.
    void LeavingPage();

public slots:
    void onAdvancedSelectionButtonClicked();
    void onChecked(C_RJTreeItem4State* item, int state, bool& accept);
    void SaveClik();
    void RestoreClik();
    void CalculateClik();
    void RefreshClick();
    void PreviewClick(QTreeWidgetItem* item, int column);
    void SaveNowClick();
    void SavePlannifClick();

private:
    // Writes the selection file; on failure the box, and false.
    bool WriteSelection();
    // Gives the tree the saved selection back.
    void DiscardChanges();
    void HideSaveButtons();
    void SetTrayIdle();
    void ToSelectionUnchanged();
};
