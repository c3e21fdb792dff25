#pragma once

// Forms 3 to 7 of the configuration page: password, e-mail address, reports,
// temporary folder, advanced (proxy).

#include "gui/kit/Panel.h"


class C_RJButton;
class C_RJLabel;
class C_RJOpenFileDialogButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

// Set a password: new and confirmation.
class C_Panel_Content_PanConfig_ConfigPan_PasswordPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* NewLabel() const { return m_newLabel; }
    C_RJLabel* ConfirmLabel() const { return m_confirmLabel; }
    QLineEdit* NewField() const { return m_new; }
    QLineEdit* ConfirmField() const { return m_confirm; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_RJLabel* m_newLabel = nullptr;
    C_RJLabel* m_confirmLabel = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    C_RJButton* m_validate = nullptr;
};

// Remove the password: old.
class C_Panel_Content_PanConfig_ConfigPan_PasswordDeletePan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* OldLabel() const { return m_oldLabel; }
    QLineEdit* OldField() const { return m_old; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_RJLabel* m_oldLabel = nullptr;
    QLineEdit* m_old = nullptr;
    C_RJButton* m_validate = nullptr;
};

// Change the password: old, new, confirmation.
class C_Panel_Content_PanConfig_ConfigPan_PasswordChangePan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* OldLabel() const { return m_oldLabel; }
    C_RJLabel* NewLabel() const { return m_newLabel; }
    C_RJLabel* ConfirmLabel() const { return m_confirmLabel; }
    QLineEdit* OldField() const { return m_old; }
    QLineEdit* NewField() const { return m_new; }
    QLineEdit* ConfirmField() const { return m_confirm; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_RJLabel* m_oldLabel = nullptr;
    C_RJLabel* m_newLabel = nullptr;
    C_RJLabel* m_confirmLabel = nullptr;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    C_RJButton* m_validate = nullptr;
};

// Form 3: the page's password. The set pane, or the remove and change panes.
class C_Panel_Content_PanConfig_ConfigPan_Password : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // true: remove and change shown, set hidden; false: the other way.
    virtual void ShowPasswordPanes(bool passwordSet);
    // Empties the six password fields.
    virtual void ClearFields();

    C_Panel_Content_PanConfig_ConfigPan_PasswordPan* SetPane() const { return m_set; }
    C_Panel_Content_PanConfig_ConfigPan_PasswordDeletePan* DeletePane() const { return m_delete; }
    C_Panel_Content_PanConfig_ConfigPan_PasswordChangePan* ChangePane() const { return m_change; }

private:
    C_Panel_Content_PanConfig_ConfigPan_PasswordPan* m_set = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_PasswordDeletePan* m_delete = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_PasswordChangePan* m_change = nullptr;
};

// The current address and the new one.
class C_Panel_Content_PanConfig_ConfigPan_EmailPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* CurrentLabel() const { return m_currentLabel; }
    // The core's "email", as plain text.
    C_RJLabel* CurrentAddressLabel() const { return m_current; }
    C_RJLabel* NewLabel() const { return m_newLabel; }
    QLineEdit* NewAddressField() const { return m_new; }

private:
    C_RJLabel* m_currentLabel = nullptr;
    C_RJLabel* m_current = nullptr;
    C_RJLabel* m_newLabel = nullptr;
    QLineEdit* m_new = nullptr;
};

// Form 4: e-mail address.
class C_Panel_Content_PanConfig_ConfigPan_Email : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // The current address := core "email"; the new-address field emptied.
    void Refresh();

    C_Panel_Content_PanConfig_ConfigPan_EmailPan* EmailPan() const { return m_pane; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_Panel_Content_PanConfig_ConfigPan_EmailPan* m_pane = nullptr;
    C_RJButton* m_validate = nullptr;
};

// The two report boxes.
class C_Panel_Content_PanConfig_ConfigPan_ReportsPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* PromptLabel() const { return m_prompt; }
    QCheckBox* ActivityBox() const { return m_activity; }
    QCheckBox* ErrorBox() const { return m_error; }

private:
    C_RJLabel* m_prompt = nullptr;
    QCheckBox* m_activity = nullptr;
    QCheckBox* m_error = nullptr;
};

// Form 5: e-mail reports.
class C_Panel_Content_PanConfig_ConfigPan_Reports : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // Core "rapport" of exactly four entries: entries 1 and 2 on the boxes,
    // true; otherwise false and the boxes unchanged.
    bool Refresh();

    C_Panel_Content_PanConfig_ConfigPan_ReportsPan* ReportsPan() const { return m_pane; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_Panel_Content_PanConfig_ConfigPan_ReportsPan* m_pane = nullptr;
    C_RJButton* m_validate = nullptr;
};

// The temporary folder's field and its chooser button.
class C_Panel_Content_PanConfig_ConfigPan_TempDirPan : public C_RJPanel {
    Q_OBJECT
public:
    bool Init() override;
    bool Shut() override;
    // The title only.
    void Translate() override;

    QLineEdit* FolderField() const { return m_folder; }
    C_RJOpenFileDialogButton* FolderButton() const { return m_button; }

public slots:
    // The folder chooser (the restore page's seam); a chosen folder goes into
    // the field, a cancelled choice changes nothing.
    void onTempDirButtonClicked();

private:
    QLineEdit* m_folder = nullptr;
    C_RJOpenFileDialogButton* m_button = nullptr;
};

// Form 6: temporary folder.
class C_Panel_Content_PanConfig_ConfigPan_TempDir : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // The field shows core "tmp_path" without its final "Tmp/"; the folder
    // itself is not applied again.
    void Refresh();

    C_Panel_Content_PanConfig_ConfigPan_TempDirPan* TempDirPan() const { return m_pane; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_Panel_Content_PanConfig_ConfigPan_TempDirPan* m_pane = nullptr;
    C_RJButton* m_validate = nullptr;
};

// The proxy settings and the connection test button.
class C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // The five core proxy settings as stored; always true.
    virtual bool Refresh();
    // The proxy text of command 19: use, host " ,", port " ,", user " ,", password.
    virtual QString GetSettings();

    QCheckBox* UseBox() const { return m_use; }
    C_RJLabel* HostLabel() const { return m_hostLabel; }
    C_RJLabel* PortLabel() const { return m_portLabel; }
    C_RJLabel* UserLabel() const { return m_userLabel; }
    C_RJLabel* PasswordLabel() const { return m_passwordLabel; }
    QLineEdit* HostField() const { return m_host; }
    QLineEdit* PortField() const { return m_port; }
    QLineEdit* UserField() const { return m_user; }
    QLineEdit* PasswordField() const { return m_password; }
    C_RJButton* TestButton() const { return m_test; }

private:
    QCheckBox* m_use = nullptr;
    C_RJLabel* m_hostLabel = nullptr;
    C_RJLabel* m_portLabel = nullptr;
    C_RJLabel* m_userLabel = nullptr;
    C_RJLabel* m_passwordLabel = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    C_RJButton* m_test = nullptr;
};

// The language list: hidden, disabled, read by nothing.
class C_Panel_Content_PanConfig_ConfigPan_Advanced_LanguageForm : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    QComboBox* LanguageList() const { return m_languages; }

private:
    QComboBox* m_languages = nullptr;
};

// Form 7: advanced settings.
class C_Panel_Content_PanConfig_ConfigPan_Advanced : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJButton* ValidateButton() const { return m_validate; }
    C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm* HttpForm() const { return m_http; }
    C_Panel_Content_PanConfig_ConfigPan_Advanced_LanguageForm* LanguageForm() const { return m_language; }

private:
    C_RJButton* m_validate = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm* m_http = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_Advanced_LanguageForm* m_language = nullptr;
};
