#pragma once

#include "gui/PageController.h"

class QTreeWidgetItem;

// The history page's controller: shows the journal of the chosen operation.
class C_Behavior_History : public C_RJPageController {
    Q_OBJECT
public:
    using C_RJPageController::C_RJPageController;

    // Connects the operations list's current row to DisplayLog.
    bool Init() override;

public slots:
    // Quitting from the icon's menu is disabled while the journal is read.
    void DisplayLog(QTreeWidgetItem* current, QTreeWidgetItem* previous);
};
