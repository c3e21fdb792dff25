#pragma once

#include "gui/kit/Panel.h"

#include <array>

class C_Panel_Content_PanConfig_ConfigPan_Advanced;
class C_Panel_Content_PanConfig_ConfigPan_Email;
class C_Panel_Content_PanConfig_ConfigPan_GeneralConfig;
class C_Panel_Content_PanConfig_ConfigPan_Password;
class C_Panel_Content_PanConfig_ConfigPan_Planification;
class C_Panel_Content_PanConfig_ConfigPan_Reports;
class C_Panel_Content_PanConfig_ConfigPan_TempDir;
class C_Panel_Content_PanConfig_ConfigPan_VersionCount;
class C_RJButton;
class C_RJLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The forms of the configuration page's stack, which are also the rows of its
// menu: selecting row N shows form N. The gate's row is never shown.
enum E_RJConfigForm {
    CONFIG_FORM_GENERAL = 0,
    CONFIG_FORM_VERSIONS,
    CONFIG_FORM_PLANNING,
    CONFIG_FORM_PASSWORD,
    CONFIG_FORM_EMAIL,
    CONFIG_FORM_REPORTS,
    CONFIG_FORM_TMP_FOLDER,
    CONFIG_FORM_ADVANCED,
    CONFIG_FORM_PASSWORD_GATE,
    CONFIG_FORM_COUNT
};

// The menu of settings groups: one list row per form, filtered by the core's
// settings.
class C_Panel_Content_PanConfig_ConfigListPan : public C_RJPanel {
    Q_OBJECT
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // Shows the rows the core's settings allow; never changes the current row.
    virtual void Refresh();

    QListWidget* List() const { return m_list; }
    // The item of row 0 to 8; null outside.
    QListWidgetItem* Item(int row) const;

public slots:
    // Once the GUI module is ready: the row's form, then the stored settings again.
    void OnConfigListSelectionChanged(int row);

private:
    QListWidget* m_list = nullptr;
    std::array<QListWidgetItem*, CONFIG_FORM_COUNT> m_items{};
};

// The password input pane of the gate.
class C_Panel_Content_PanConfig_PasswordInput : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* PromptLabel() const { return m_prompt; }
    QLineEdit* PasswordField() const { return m_password; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_RJLabel* m_prompt = nullptr;
    QLineEdit* m_password = nullptr;
    C_RJButton* m_validate = nullptr;
};

// Form 8, the password gate: the input pane alone.
class C_Panel_Content_PanConfig_MainIfPassword : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Content_PanConfig_PasswordInput* PasswordInput() const { return m_input; }

private:
    C_Panel_Content_PanConfig_PasswordInput* m_input = nullptr;
};

// The form stack: the eight settings forms, the gate and the version label.
class C_Panel_Content_PanConfig_ConfigPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    // Form 0 to 8 (E_RJConfigForm); null outside.
    C_RJPanel* Form(int number) const;
    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig* GeneralForm() const { return m_general; }
    C_Panel_Content_PanConfig_ConfigPan_VersionCount* VersionCountForm() const { return m_versionCount; }
    C_Panel_Content_PanConfig_ConfigPan_Planification* PlanningForm() const { return m_planning; }
    C_Panel_Content_PanConfig_ConfigPan_Password* PasswordForm() const { return m_password; }
    C_Panel_Content_PanConfig_ConfigPan_Email* EmailForm() const { return m_email; }
    C_Panel_Content_PanConfig_ConfigPan_Reports* ReportsForm() const { return m_reports; }
    C_Panel_Content_PanConfig_ConfigPan_TempDir* TempDirForm() const { return m_tempDir; }
    C_Panel_Content_PanConfig_ConfigPan_Advanced* AdvancedForm() const { return m_advanced; }
    C_Panel_Content_PanConfig_MainIfPassword* PasswordGate() const { return m_gate; }
    C_RJLabel* VersionLabel() const { return m_version; }

private:
    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig* m_general = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_VersionCount* m_versionCount = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_Planification* m_planning = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_Password* m_password = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_Email* m_email = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_Reports* m_reports = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_TempDir* m_tempDir = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_Advanced* m_advanced = nullptr;
    C_Panel_Content_PanConfig_MainIfPassword* m_gate = nullptr;
    C_RJLabel* m_version = nullptr;
};

// The configuration page (page 3): the menu on the left, the form stack on
// the right, and the gate label in the menu's place while the gate is shown.
class C_Panel_Content_PanConfig : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    // The gate: the menu and every form hidden, form 8 and the gate label shown.
    void ShowPasswordInput();
    // Leaves the gate: form 0 shown, row 0 current, the menu shown.
    void ShowConfigMenu();
    // Only form n (0 to 8) shown; form 3 first shows the panes that fit the
    // GUI setting "password".
    void ShowConfigForm(int n);

    C_Panel_Content_PanConfig_ConfigListPan* ConfigListPan() const { return m_menu; }
    C_Panel_Content_PanConfig_ConfigPan* ConfigPan() const { return m_forms; }
    C_RJLabel* GateLabel() const { return m_gateLabel; }

private:
    C_Panel_Content_PanConfig_ConfigListPan* m_menu = nullptr;
    C_Panel_Content_PanConfig_ConfigPan* m_forms = nullptr;
    C_RJLabel* m_gateLabel = nullptr;
};

// The configuration page of the running GUI module; null before the look built it.
C_Panel_Content_PanConfig* GetConfigPage();
