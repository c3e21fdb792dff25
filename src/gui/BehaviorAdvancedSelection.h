#pragma once

#include "gui/PageController.h"

class C_Panel_AdvancedSelection;
class C_RJTreeFilter;
class QTreeWidgetItem;

// The advanced selection window's controller: fills the panes from the
// clicked row, adds, removes and renames personal filters, shows or removes
// the file types of every known application, and saves the filter file or
// drops the changes. Only personal rows are removed or renamed.
class C_Behavior_AdvancedSelection : public C_RJPageController {
    Q_OBJECT
public:
    using C_RJPageController::C_RJPageController;

    // The seven connections.
    bool Init() override;
    bool Shut() override;

    bool allAppsShown = false;

public slots:
    void onCancelButtonClicked();
    void onAddClicked();
    void onDelClicked();
    void onUpdClicked();
    void onNodeClicked(QTreeWidgetItem* item, int column);
    void onAddAllClicked();
    void onSaveClicked();

private:
    // Closes the window and rebuilds the tree from the file.
    void CloseAndReload();
    void HideEditPanes();
};
