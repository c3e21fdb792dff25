#pragma once

#include "gui/PageController.h"

#include <memory>

class C_RJCommand;
class C_RJTreeItem4State;
class QTreeWidgetItem;

// The restore page's controller: writes the chosen listing lines as the
// restore's choice file (sending mail into another client when asked), sends
// the restore, stops it, and asks the core to open one stored file.
class C_Behavior_Restore : public C_RJPageController {
    Q_OBJECT
public:
    explicit C_Behavior_Restore(C_RJBehavior* behavior);
    ~C_Behavior_Restore() override;

    bool Init() override;
    bool Shut() override;

    // The mail client code of a name in the mail-client choice; '0' for any other.
    static QChar MailerCode(const QString& name);

public slots:
    void RestoreButtonClick();
    void CancelButtonClick();
    void PreviewClick(QTreeWidgetItem* row, int column);
    void onChecked(C_RJTreeItem4State* item, int state, bool& allow);

private:
    // The last restore request, sent again as its cancel.
    std::unique_ptr<C_RJCommand> command;
    bool requested = false;
};

// The delete page's controller: the GUI password before the listing, then
// the deletion of the chosen listing lines.
class C_Behavior_Delete : public C_RJPageController {
    Q_OBJECT
public:
    explicit C_Behavior_Delete(C_RJBehavior* behavior);
    ~C_Behavior_Delete() override;

    bool Init() override;
    bool Shut() override;

public slots:
    void DeleteButtonClick();
    void DeleteCodeClicked();
    void onChecked(C_RJTreeItem4State* item, int state, bool& allow);

private:
    std::unique_ptr<C_RJCommand> command;
};
