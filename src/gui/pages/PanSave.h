#pragma once

#include "gui/kit/Panel.h"

class C_Panel_Content_PanSave_MenuPan_QUELTA;
class C_RJBackTree;

// The pane of the backup selection tree.
class C_Panel_Content_PanSave_TreePan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJBackTree* Tree() const { return m_tree; }

private:
    C_RJBackTree* m_tree = nullptr;
};

// The save page: the steps, size and action panes on the left, the backup
// selection tree on the right.
class C_Panel_Content_PanSave : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Content_PanSave_TreePan* TreePan() const { return m_treePan; }
    C_Panel_Content_PanSave_MenuPan_QUELTA* MenuPan() const { return m_menuPan; }

private:
    C_Panel_Content_PanSave_TreePan* m_treePan = nullptr;
    C_Panel_Content_PanSave_MenuPan_QUELTA* m_menuPan = nullptr;
};

// The GUI module's save page; null while the look has not built it.
C_Panel_Content_PanSave* GetSavePage();
