#pragma once

#include "gui/kit/Panel.h"

class C_RJButton;
class C_RJLabel;
class C_RJTreeFilter;
class QLineEdit;

// Adds a personal filter: a title and one extension typed after "*.".
class C_Panel_AdvancedSelection_MenuPan_AddSelectionPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    QLineEdit* TitleField() const { return m_titleField; }
    QLineEdit* ExtensionField() const { return m_extensionField; }
    C_RJButton* AddButton() const { return m_add; }

private:
    C_RJLabel* m_titleLabel = nullptr;
    C_RJLabel* m_extensionLabel = nullptr;
    QLineEdit* m_titleField = nullptr;
    QLineEdit* m_extensionField = nullptr;
    C_RJButton* m_add = nullptr;
};

// Removes the personal filter or extension its label names.
class C_Panel_AdvancedSelection_MenuPan_DelSelectionPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* SubjectLabel() const { return m_subject; }
    C_RJButton* DelButton() const { return m_del; }

private:
    C_RJLabel* m_subject = nullptr;
    C_RJButton* m_del = nullptr;
};

// Gives a personal filter a new name.
class C_Panel_AdvancedSelection_MenuPan_UpdSelectionPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    QLineEdit* TitleField() const { return m_titleField; }
    C_RJButton* UpdButton() const { return m_upd; }

private:
    C_RJLabel* m_titleLabel = nullptr;
    QLineEdit* m_titleField = nullptr;
    C_RJButton* m_upd = nullptr;
};

// The left column of the window: the add, remove and rename panes.
class C_Panel_AdvancedSelection_MenuPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_AdvancedSelection_MenuPan_AddSelectionPan* AddPan() const { return m_add; }
    C_Panel_AdvancedSelection_MenuPan_DelSelectionPan* DelPan() const { return m_del; }
    C_Panel_AdvancedSelection_MenuPan_UpdSelectionPan* UpdPan() const { return m_upd; }

private:
    C_Panel_AdvancedSelection_MenuPan_AddSelectionPan* m_add = nullptr;
    C_Panel_AdvancedSelection_MenuPan_DelSelectionPan* m_del = nullptr;
    C_Panel_AdvancedSelection_MenuPan_UpdSelectionPan* m_upd = nullptr;
};

// Holds the filter tree.
class C_Panel_AdvancedSelection_TreePan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;

    C_RJTreeFilter* Tree() const { return m_tree; }

private:
    C_RJTreeFilter* m_tree = nullptr;
};

// The advanced selection window over the content band; the look places it,
// gives it its background and keeps it hidden until its state shows it.
class C_Panel_AdvancedSelection : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_AdvancedSelection_MenuPan* MenuPan() const { return m_menuPan; }
    C_Panel_AdvancedSelection_TreePan* TreePan() const { return m_treePan; }
    C_RJButton* AllAppsButton() const { return m_allApps; }
    C_RJButton* CancelButton() const { return m_cancel; }
    C_RJButton* SaveButton() const { return m_save; }

private:
    C_Panel_AdvancedSelection_MenuPan* m_menuPan = nullptr;
    C_Panel_AdvancedSelection_TreePan* m_treePan = nullptr;
    C_RJButton* m_allApps = nullptr;
    C_RJButton* m_cancel = nullptr;
    C_RJButton* m_save = nullptr;
};
