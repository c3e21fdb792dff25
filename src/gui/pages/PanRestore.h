#pragma once

#include "gui/kit/Panel.h"
#include "gui/pages/StoredDataPage.h"

#include <functional>

class C_RJButton;
class C_RJLabel;
class C_RJOpenFileDialogButton;
class C_RJRestoreTree;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The restore page's steps text.
class C_Panel_Content_PanRestore_MenuPan_DescPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

private:
    C_RJLabel* m_steps = nullptr;
};

// The restore options: where files go, whether existing ones are replaced,
// and the mail client that receives restored mail.
class C_Panel_Content_PanRestore_MenuPan_OptionPan : public C_RJPanel {
    Q_OBJECT
public:
    // Asks the user for a folder (caption, starting folder); "" when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start)>;
    // Replaces the kit's chooser; an empty function restores it.
    static void SetFolderChooser(FolderChooser chooser);

    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // Shows the stored restore options of the GUI settings.
    virtual void Refresh();
    // While a restore runs: every control but the two radio groups.
    void SetControlsEnabled(bool on);

    QRadioButton* OriginButton() const { return m_origin; }
    QRadioButton* OtherButton() const { return m_other; }
    QLineEdit* FolderField() const { return m_folder; }
    C_RJOpenFileDialogButton* FolderButton() const { return m_folderButton; }
    QRadioButton* KeepButton() const { return m_keep; }
    QRadioButton* ReplaceButton() const { return m_replace; }
    QComboBox* MailerChoice() const { return m_mailers; }
    C_RJLabel* MailerQuestion() const { return m_mailerQuestion; }

public slots:
    void onDestinationOtherButtonClicked();
    void onEmailDestinationButtonClicked();

private:
    void FillMailers();
    void ChooseFolder(QLineEdit* field);

    C_RJLabel* m_filesQuestion = nullptr;
    C_RJLabel* m_overwriteQuestion = nullptr;
    C_RJLabel* m_mailQuestion = nullptr;
    C_RJLabel* m_mailerQuestion = nullptr;
    QWidget* m_destinationGroup = nullptr;
    QRadioButton* m_origin = nullptr;
    QRadioButton* m_other = nullptr;
    QLineEdit* m_folder = nullptr;
    C_RJOpenFileDialogButton* m_folderButton = nullptr;
    QWidget* m_overwriteGroup = nullptr;
    QRadioButton* m_keep = nullptr;
    QRadioButton* m_replace = nullptr;
    QRadioButton* m_ask = nullptr;
    QLineEdit* m_mailFolder = nullptr;
    C_RJOpenFileDialogButton* m_mailFolderButton = nullptr;
    QComboBox* m_mailers = nullptr;
};

// The restore page's left column: steps, options and the two buttons.
class C_Panel_Content_PanRestore_MenuPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Content_PanRestore_MenuPan_DescPan* DescPan() const { return m_desc; }
    C_Panel_Content_PanRestore_MenuPan_OptionPan* OptionPan() const { return m_options; }
    C_RJButton* RestoreButton() const { return m_restore; }
    C_RJButton* StopButton() const { return m_stop; }

private:
    C_Panel_Content_PanRestore_MenuPan_DescPan* m_desc = nullptr;
    C_Panel_Content_PanRestore_MenuPan_OptionPan* m_options = nullptr;
    C_RJButton* m_restore = nullptr;
    C_RJButton* m_stop = nullptr;
};

// The restore tree with its version choice and the summary of the remote space.
class C_Panel_Content_PanRestore_TreePan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJRestoreTree* Tree() const { return m_tree; }
    QComboBox* VersionChoice() const { return m_versions; }
    QLabel* InfoLabel() const { return m_info; }
    C_RJLabel* UnreadableLabel() const { return m_unreadable; }
    // Tells below the tree how many listing lines could not be read; the
    // tree takes the whole pane again when there are none.
    void ShowUnreadable(qint64 count);

private:
    C_RJRestoreTree* m_tree = nullptr;
    QComboBox* m_versions = nullptr;
    QLabel* m_info = nullptr;
    C_RJLabel* m_unreadable = nullptr;
    qint64 m_unreadableCount = 0;
};

// The restore page (page 5).
class C_Panel_Content_PanRestore
    : public C_RJStoredDataPage<C_Panel_Content_PanRestore_MenuPan, C_Panel_Content_PanRestore_TreePan> {};

// Asks through the folder chooser that SetFolderChooser set (the kit's
// C_RJFolderChooser by default): the chosen folder, "" when cancelled.
QString RunFolderChooser(QWidget* parent, const QString& caption, const QString& start);

// The version choice of a stored-data tree pane: its three entries, whose
// positions are the tree's version modes.
void SetVersionChoiceTexts(QComboBox* choice);
// The tree of a stored-data pane below its version choice, drawn with the
// look's pictures; its shut empties and deletes both; its translation renames
// both.
void InitStoredTree(C_RJRestoreTree* tree, QComboBox* versions);
void ShutStoredTree(C_RJRestoreTree* tree, QComboBox* versions);
void TranslateStoredTree(C_RJRestoreTree* tree, QComboBox* versions);
