/*
 * Holds the widgets of the restore page: steps, options and two buttons in a menu pane, and the
 * stored data in a tree pane. The menu pane initialises its two child panes and then translates
 * them, which gives the radio buttons their captions. Refresh copies the GUI settings into the
 * option widgets, while the mailer list is filled once, in Init, from the core settings. Three
 * free functions set up, translate and delete a tree together with its version choice. Folder
 * questions go through one replaceable function that all callers here share.
 */
#include "gui/pages/PanRestore.h"

#include "base/Translator.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/kit/Button.h"
#include "gui/kit/FolderChooser.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "gui/trees/RestoreTree.h"
#include "mail/Mailers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Returns a reference to a static built at first use, so a function assigned by SetFolderChooser
// serves later calls from the option pane and from RunFolderChooser alike.
C_Panel_Content_PanRestore_MenuPan_OptionPan::FolderChooser& Chooser()
{
    static C_Panel_Content_PanRestore_MenuPan_OptionPan::FolderChooser chooser = C_RJFolderChooser::Ask;
    return chooser;
}

C_RJLabel* NewQuestion(QWidget* parent)
{
    auto* label = new C_RJLabel(GetBackGUI()->GetTextStyle(15), parent);
    label->setWordWrap(true);
    return label;
}

// The mail clients a restore can send mail into, by the code stored in the
// core's settings and the name they register under.
const struct {
    const char* code;
    const char* name;
} kTargetMailers[] = {{"6", "Outlook Express"}, {"7", "Microsoft Outlook"}, {"8", "Mozilla Thunderbird"}};

} // namespace

QString RunFolderChooser(QWidget* parent, const QString& caption, const QString& start)
{
    return Chooser()(parent, caption, start);
}

void SetVersionChoiceTexts(QComboBox* choice)
{
    const QStringList texts = {RJT::tr("Version la plus recente"), RJT::tr("Version la plus ancienne"),
                               RJT::tr("Toutes les versions")};
    // An empty box has 0 entries instead of 3 and is filled. A filled one is renamed in place
    // below, because clearing it would lose the user's selection at a change of language.
    if (choice->count() != texts.size()) {
        choice->clear();
        choice->addItems(texts);
        return;
    }
    for (int k = 0; k < texts.size(); ++k)
        choice->setItemText(k, texts[k]);
}

void InitStoredTree(C_RJRestoreTree* tree, QComboBox* versions)
{
    tree->setGeometry(2, 26, 474, 420);
    // The choice has its three entries before the tree receives it in Init.
    SetVersionChoiceTexts(versions);
    versions->hide();
    tree->setFrameShape(QFrame::NoFrame);
    tree->show();
    C_RJBackGUI* gui = GetBackGUI();
    C_RJBackLook* look = gui->GetLook();
    tree->Init(versions, look->SelectionChecks().data(), look->IconCache(), look->ProgressBox(),
               gui->GetDisplayLabels());
}

void ShutStoredTree(C_RJRestoreTree* tree, QComboBox* versions)
{
    // The tree goes first because its Init was given the version box. Both pointers are passed by
    // value, so the caller must null its own afterwards.
    tree->Clear();
    delete tree;
    versions->clear();
    delete versions;
}

void TranslateStoredTree(C_RJRestoreTree* tree, QComboBox* versions)
{
    SetVersionChoiceTexts(versions);
    tree->Translate(GetBackGUI()->GetDisplayLabels());
}

bool C_Panel_Content_PanRestore_MenuPan::Init()
{
    SetTitle(QString());
    m_desc = new C_Panel_Content_PanRestore_MenuPan_DescPan;
    m_options = new C_Panel_Content_PanRestore_MenuPan_OptionPan;
    m_restore = new C_RJButton(this);
    m_stop = new C_RJButton(this);
    AddChild(m_desc);
    AddChild(m_options);
    const C_RJBackLook* look = GetBackGUI()->GetLook();
    look->SetSkinBackground(m_desc, SKIN_PANEL_SMALL);
    look->SetSkinBackground(m_options, SKIN_PANEL_SMALL);
    m_desc->SetGeometry(0, 0, 238, 107);
    m_options->SetGeometry(0, 125, 238, 277);
    m_restore->setGeometry(56, 407, 120, 21);
    m_stop->setGeometry(56, 407, 120, 21);
    m_stop->hide();
    m_desc->Init();
    m_options->Init();
    // Both buttons are now hidden, and they share one rectangle: code that shows one should hide
    // the other.
    m_restore->hide();
    // Must follow both Init calls, since it writes to widgets they create. The option pane's own
    // Init sets no radio button captions; they come from here.
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanRestore_MenuPan::Shut()
{
    // The panes delete their own widgets first, then are detached, and are deleted last.
    m_options->Shut();
    m_desc->Shut();
    RemoveChild(nullptr);
    delete m_restore;
    m_restore = nullptr;
    delete m_stop;
    m_stop = nullptr;
    delete m_options;
    m_options = nullptr;
    delete m_desc;
    m_desc = nullptr;
    return true;
}

void C_Panel_Content_PanRestore_MenuPan::Translate()
{
    m_desc->Translate();
    m_options->Translate();
    m_restore->setText(RJT::tr("Restaurer"));
    m_stop->setText(RJT::tr("Arreter"));
}

bool C_Panel_Content_PanRestore_MenuPan_DescPan::Init()
{
    SetTitleStyle(GetBackGUI()->GetTextStyle(11));
    m_steps = new C_RJLabel(GetBackGUI()->GetTextStyle(0), this);
    m_steps->setWordWrap(true);
    m_steps->setTextFormat(Qt::RichText);
    m_steps->setGeometry(10, 25, 220, 80);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanRestore_MenuPan_DescPan::Shut()
{
    delete m_steps;
    m_steps = nullptr;
    return true;
}

void C_Panel_Content_PanRestore_MenuPan_DescPan::Translate()
{
    SetTitle(RJT::tr("Restauration"));
    m_steps->setText(RJT::tr("1 - Veuillez selectionner les donnees a restaurer.<br>2 - Indiquez les options de "
                             "restauration.<br>3 - Cliquez sur le bouton \"Restaurer\"."));
}

void C_Panel_Content_PanRestore_MenuPan_OptionPan::SetFolderChooser(FolderChooser chooser)
{
    // Calling an empty std::function throws, so an empty argument is replaced by the default and
    // the stored function can be called without a check.
    Chooser() = chooser ? std::move(chooser) : FolderChooser(C_RJFolderChooser::Ask);
}

bool C_Panel_Content_PanRestore_MenuPan_OptionPan::Init()
{
    SetTitleStyle(GetBackGUI()->GetTextStyle(11));
    SetTitle(RJT::tr("Options de restauration"));
    m_filesQuestion = NewQuestion(this);
    m_overwriteQuestion = NewQuestion(this);
    m_mailQuestion = NewQuestion(this);
    m_mailerQuestion = NewQuestion(this);
    m_filesQuestion->setText(RJT::tr("Ou restaurer les fichiers ?"));
    m_overwriteQuestion->setText(RJT::tr("Comment restaurer les fichiers ?"));
    m_mailQuestion->setText(RJT::tr("Ou restaurer les emails ?"));
    m_mailerQuestion->setText(RJT::tr("Quel logiciel utiliserez-vous pour importer les emails ?"));

    // Qt makes radio buttons with the same parent exclude one another. A parent for each question
    // keeps the answers independent; with a common one, checking "keep" would uncheck "origin".
    m_destinationGroup = new QWidget(this);
    m_origin = new QRadioButton(m_destinationGroup);
    m_other = new QRadioButton(m_destinationGroup);
    // A child of the pane and not of the group, although it lies within the group's rectangle.
    // Being created later, it is stacked above the group and receives the clicks.
    m_folder = new QLineEdit(this);
    m_folderButton = new C_RJOpenFileDialogButton(this);
    m_origin->setChecked(true);

    m_overwriteGroup = new QWidget(this);
    m_keep = new QRadioButton(m_overwriteGroup);
    m_replace = new QRadioButton(m_overwriteGroup);
    m_ask = new QRadioButton(m_overwriteGroup);
    // Hidden, so the user picks between the other two.
    m_ask->hide();
    m_keep->setChecked(true);

    m_mailFolder = new QLineEdit(this);
    m_mailFolderButton = new C_RJOpenFileDialogButton(QStringLiteral("..."), this);
    m_mailers = new QComboBox(this);
    FillMailers();
    m_mailQuestion->hide();
    m_mailFolder->hide();
    m_mailFolderButton->hide();
    // Read as a flag here ("1" and "-1"), while Refresh counts only "1".
    if (StringToBool(GetBackGUI()->GetGuiStore().Get(QStringLiteral("restore_origin")))) {
        // Decided once, when the pane is built; Refresh does not revisit it.
        m_mailerQuestion->hide();
        m_mailers->hide();
    }
    connect(m_folderButton, &QPushButton::clicked, this,
            &C_Panel_Content_PanRestore_MenuPan_OptionPan::onDestinationOtherButtonClicked);
    connect(m_mailFolderButton, &QPushButton::clicked, this,
            &C_Panel_Content_PanRestore_MenuPan_OptionPan::onEmailDestinationButtonClicked);

    m_filesQuestion->setGeometry(10, 25, 215, 15);
    m_overwriteQuestion->setGeometry(10, 95, 215, 15);
    m_mailQuestion->setGeometry(10, 175, 215, 15);
    m_mailerQuestion->setGeometry(10, 220, 215, 30);
    m_destinationGroup->setGeometry(0, 45, 235, 50);
    // Positions inside a group count from the group's corner: this button lands at y = 45 in the
    // pane and the next one at 65.
    m_origin->setGeometry(10, 0, 210, 15);
    m_other->setGeometry(10, 20, 65, 15);
    // In the pane's coordinates, level with the "other" button at y = 65 and just right of its end
    // at x = 75.
    m_folder->setGeometry(80, 64, 130, 18);
    m_folderButton->setGeometry(210, 64, 17, 18);
    m_overwriteGroup->setGeometry(0, 115, 235, 60);
    // The group starts at y = 115, so its three buttons land at 115, 135 and 155.
    m_keep->setGeometry(10, 0, 210, 15);
    m_replace->setGeometry(10, 20, 210, 15);
    m_ask->setGeometry(10, 40, 210, 15);
    m_mailFolder->setGeometry(10, 193, 150, 18);
    m_mailFolderButton->setGeometry(160, 193, 17, 18);
    m_mailers->setGeometry(10, 253, 165, 19);
    show();
    return true;
}

// Appends without clearing, so it must run once for each new combo box, as Init does.
void C_Panel_Content_PanRestore_MenuPan_OptionPan::FillMailers()
{
    const QStringList installed = C_RJMailers().GetInstalledMailers();
    const QString allowed = GetBackGUI()->GetCoreStore().Get(QStringLiteral("allowed_mailers"));
    // Added without any condition, so the list is never empty and this entry stays at index 0.
    m_mailers->addItem(RJT::tr("Logiciel d'origine"));
    for (const auto& mailer : kTargetMailers) {
        // The code is searched for in the text of the setting, while the name must equal an entry
        // of the installed list. With "6,8" allowed and only Mozilla Thunderbird installed, the
        // list gets that one name after the first entry.
        if (allowed.contains(QLatin1String(mailer.code)) && installed.contains(QLatin1String(mailer.name)))
            m_mailers->addItem(QLatin1String(mailer.name));
    }
}

bool C_Panel_Content_PanRestore_MenuPan_OptionPan::Shut()
{
    delete m_mailers;
    delete m_mailFolderButton;
    delete m_mailFolder;
    delete m_overwriteGroup;   // with keep, replace and ask
    delete m_folderButton;
    delete m_folder;
    delete m_destinationGroup; // with origin and other
    delete m_mailerQuestion;
    delete m_mailQuestion;
    delete m_overwriteQuestion;
    delete m_filesQuestion;
    m_mailers = nullptr;
    m_mailFolderButton = nullptr;
    m_mailFolder = nullptr;
    m_overwriteGroup = nullptr;
    // These went with their groups, so they are only nulled; deleting them here would free them
    // twice.
    m_keep = m_replace = m_ask = nullptr;
    m_folderButton = nullptr;
    m_folder = nullptr;
    m_destinationGroup = nullptr;
    m_origin = m_other = nullptr;
    m_mailerQuestion = m_mailQuestion = m_overwriteQuestion = m_filesQuestion = nullptr;
    return true;
}

void C_Panel_Content_PanRestore_MenuPan_OptionPan::Translate()
{
    SetTitle(RJT::tr("Options de restauration"));
    m_filesQuestion->setText(RJT::tr("Ou restaurer les fichiers ?"));
    m_overwriteQuestion->setText(RJT::tr("Comment restaurer les fichiers ?"));
    m_mailQuestion->setText(RJT::tr("Ou restaurer les emails ?"));
    m_mailerQuestion->setText(RJT::tr("Vers quel logiciel souhaitez vous restaurer les emails ?"));
    m_origin->setText(RJT::tr("Emplacement d'origine"));
    m_other->setText(RJT::tr("Autre"));
    m_keep->setText(RJT::tr("Conserver les fichiers existants"));
    m_replace->setText(RJT::tr("Remplacer les fichiers existants"));
    m_ask->setText(RJT::tr("Me laisser choisir"));
}

// A restore to the first place stores an empty folder: that reads as the first place too.
void C_Panel_Content_PanRestore_MenuPan_OptionPan::Refresh()
{
    C_RJConfigFile& store = GetBackGUI()->GetGuiStore();
    const QString path = store.Get(QStringLiteral("restore_path"));
    // Filled even when the origin is selected below, so a stored folder stays visible in the
    // field.
    m_folder->setText(path);
    // Any text but "1" selects "keep", the choice that leaves existing files alone.
    if (store.Get(QStringLiteral("restore_overwrite")) == QLatin1String("1"))
        m_replace->setChecked(true);
    else
        m_keep->setChecked(true);
    // With "0" stored and the path "D:/Docs" the other folder is selected; with "0" and an empty
    // path it is the origin.
    if (store.Get(QStringLiteral("restore_origin")) == QLatin1String("1") || path.isEmpty())
        m_origin->setChecked(true);
    else
        m_other->setChecked(true);
}

void C_Panel_Content_PanRestore_MenuPan_OptionPan::SetControlsEnabled(bool on)
{
    // The element type is spelled out because the pointers are of different classes, from which no
    // common list type can be deduced. A control added to the pane must be added here too if it is
    // to be locked during a restore.
    for (QWidget* control : std::initializer_list<QWidget*>{m_filesQuestion, m_overwriteQuestion, m_mailQuestion,
                                                             m_mailerQuestion, m_folder, m_folderButton, m_mailFolder,
                                                             m_mailFolderButton, m_mailers})
        control->setEnabled(on);
}

void C_Panel_Content_PanRestore_MenuPan_OptionPan::ChooseFolder(QLineEdit* field)
{
    // The dialog gets the field's present text as its starting folder. A cancelled dialog returns
    // an empty string, and the field then keeps what it had. The choice goes into the field alone;
    // nothing is stored here.
    const QString chosen = Chooser()(this, QStringLiteral("Veuillez selectionner un dossier"), field->text());
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void C_Panel_Content_PanRestore_MenuPan_OptionPan::onDestinationOtherButtonClicked()
{
    ChooseFolder(m_folder);
}

void C_Panel_Content_PanRestore_MenuPan_OptionPan::onEmailDestinationButtonClicked()
{
    ChooseFolder(m_mailFolder);
}

bool C_Panel_Content_PanRestore_TreePan::Init()
{
    SetTitle(QString());
    m_tree = new C_RJRestoreTree(this);
    m_versions = new QComboBox(this);
    // Created without text; it is filled from outside through InfoLabel.
    m_info = new QLabel(this);
    m_unreadable = new C_RJLabel(GetBackGUI()->GetTextStyle(8), this);
    m_versions->setGeometry(2, 5, 200, 18);
    m_info->setGeometry(210, 5, 260, 18);
    m_unreadable->setGeometry(6, 428, 466, 18);
    InitStoredTree(m_tree, m_versions);
    // Needs the tree and the label to exist; it hides the label and gives the tree its full
    // height.
    ShowUnreadable(0);
    return true;
}

bool C_Panel_Content_PanRestore_TreePan::Shut()
{
    // Deletes both objects but receives copies of the pointers, so the members are nulled here.
    ShutStoredTree(m_tree, m_versions);
    m_tree = nullptr;
    m_versions = nullptr;
    delete m_info;
    m_info = nullptr;
    delete m_unreadable;
    m_unreadable = nullptr;
    return true;
}

void C_Panel_Content_PanRestore_TreePan::Translate()
{
    TranslateStoredTree(m_tree, m_versions);
    // The count is kept so that the message can be built again in the new language.
    ShowUnreadable(m_unreadableCount);
}

void C_Panel_Content_PanRestore_TreePan::ShowUnreadable(qint64 count)
{
    m_unreadableCount = count;
    // With 3 unreadable lines the tree ends at y = 426 (26 + 400), just above the label at 428.
    // With none it reaches 446 and takes the label's place as well.
    m_tree->setGeometry(2, 26, 474, count > 0 ? 400 : 420);
    m_unreadable->setText(count > 0 ? RJT::tr("Entrees illisibles dans la liste, non restaurables : %1").arg(count)
                                    : QString());
    m_unreadable->setVisible(count > 0);
}
