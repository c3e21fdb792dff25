#pragma once

#include "gui/kit/Panel.h"

class C_RJButton;
class QTreeWidget;

// The data page's two tabs: restore and clean the backup space.
class C_Panel_Content_PanData_MenuPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJButton* RestoreTabButton() const { return m_restore; }
    C_RJButton* DeleteTabButton() const { return m_delete; }

private:
    C_RJButton* m_restore = nullptr;
    C_RJButton* m_delete = nullptr;
};

// The data page's right pane: an empty tree.
class C_Panel_Content_PanData_TreePan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;

private:
    QTreeWidget* m_tree = nullptr;
};

// The data page (page 6).
class C_Panel_Content_PanData : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Content_PanData_MenuPan* MenuPan() const { return m_menu; }
    C_Panel_Content_PanData_TreePan* TreePan() const { return m_tree; }

private:
    C_Panel_Content_PanData_MenuPan* m_menu = nullptr;
    C_Panel_Content_PanData_TreePan* m_tree = nullptr;
};
