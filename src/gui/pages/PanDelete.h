#pragma once

#include "gui/kit/Panel.h"
#include "gui/pages/StoredDataPage.h"

class C_RJButton;
class C_RJDeleteTree;
class C_RJLabel;
class QComboBox;
class QLineEdit;

// The delete page's warning.
class C_Panel_Content_PanDelete_MenuPan_DescPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

private:
    C_RJLabel* m_warning = nullptr;
};

// The GUI password asked before the delete page shows what is stored.
class C_Panel_Content_PanData_DeleteCodePan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    QLineEdit* PasswordField() const { return m_password; }
    C_RJButton* ConfirmButton() const { return m_confirm; }

private:
    C_RJLabel* m_prompt = nullptr;
    QLineEdit* m_password = nullptr;
    C_RJButton* m_confirm = nullptr;
};

// The delete page's left column: the warning or the password, and "Nettoyer".
class C_Panel_Content_PanDelete_MenuPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // true: the password in place of the warning, "Nettoyer" hidden; false:
    // the warning again, "Nettoyer" as it was.
    virtual void ShowDeleteCode(bool on);

    C_Panel_Content_PanDelete_MenuPan_DescPan* DescPan() const { return m_desc; }
    C_Panel_Content_PanData_DeleteCodePan* CodePan() const { return m_code; }
    C_RJButton* CleanButton() const { return m_clean; }

private:
    C_Panel_Content_PanDelete_MenuPan_DescPan* m_desc = nullptr;
    C_Panel_Content_PanData_DeleteCodePan* m_code = nullptr;
    C_RJButton* m_clean = nullptr;
};

// The delete tree with its version choice.
class C_Panel_Content_PanDelete_TreePan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJDeleteTree* Tree() const { return m_tree; }
    QComboBox* VersionChoice() const { return m_versions; }

private:
    C_RJDeleteTree* m_tree = nullptr;
    QComboBox* m_versions = nullptr;
};

// The delete page (page 4).
class C_Panel_Content_PanDelete
    : public C_RJStoredDataPage<C_Panel_Content_PanDelete_MenuPan, C_Panel_Content_PanDelete_TreePan> {};
