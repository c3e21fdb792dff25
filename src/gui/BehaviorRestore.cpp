/*
 * Runs the restore page and the delete page. On both, a check in the tree shows the action button,
 * whose click writes the selection to a file in the user's data folder and sends the core a
 * command naming that file. C_Behavior_Restore keeps its last command so that the stop button can
 * send it again as a cancellation; C_Behavior_Delete also checks the password before asking for
 * the listing. Both create their command in Init and free it in Shut, so the buttons that send it
 * may be used only between the two.
 */
#include "gui/BehaviorRestore.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "data/MailRedirect.h"
#include "gui/BackGUI.h"
#include "gui/Behavior.h"
#include "gui/GuiPassword.h"
#include "gui/StateManager.h"
#include "gui/Systray.h"
#include "gui/kit/Button.h"
#include "gui/pages/PanDelete.h"
#include "gui/pages/PanRestore.h"
#include "gui/trees/RestoreTree.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>

namespace {

C_Panel_Content_PanRestore* RestorePage()
{
    return dynamic_cast<C_Panel_Content_PanRestore*>(GetBackGUI()->GetPanel(PANEL_RESTORE));
}

C_Panel_Content_PanDelete* DeletePage()
{
    return dynamic_cast<C_Panel_Content_PanDelete*>(GetBackGUI()->GetPanel(PANEL_DELETE));
}

constexpr int kAnswerYes = 0;
// CMD_RUNNING's code for a restore that has ended.
constexpr quint32 kRestoreEnded = 20;

} // namespace

C_Behavior_Restore::C_Behavior_Restore(C_RJBehavior* behavior) : C_RJPageController(behavior) {}

C_Behavior_Restore::~C_Behavior_Restore() = default;

bool C_Behavior_Restore::Init()
{
    C_Panel_Content_PanRestore* page = RestorePage();
    if (!page)
        return false;
    C_RJRestoreTree* tree = page->TreePan()->Tree();
    bool ok = bool(connect(page->MenuPan()->RestoreButton(), &QPushButton::clicked, this,
                           &C_Behavior_Restore::RestoreButtonClick));
    // Each connect stands before "&& ok", so it is made even after an earlier one failed; the
    // other order would skip it.
    ok = bool(connect(page->MenuPan()->StopButton(), &QPushButton::clicked, this,
                      &C_Behavior_Restore::CancelButtonClick)) && ok;
    ok = bool(connect(page->TreePan()->VersionChoice(), qOverload<int>(&QComboBox::currentIndexChanged), tree,
                      &C_RJRestoreTree::versionChanged)) && ok;
    ok = bool(connect(tree, &QTreeWidget::itemDoubleClicked, this, &C_Behavior_Restore::PreviewClick)) && ok;
    // A bool& argument cannot be stored in a queued event, so the slot has to run inside the emit.
    ok = bool(connect(tree, qOverload<C_RJTreeItem4State*, int, bool&>(&C_RJTree4State::isChecked), this,
                      &C_Behavior_Restore::onChecked, Qt::DirectConnection)) && ok;
    command = std::make_unique<C_RJCommand>();
    return ok;
}

bool C_Behavior_Restore::Shut()
{
    command.reset();
    return true;
}

// Gives the one-character code passed to RedirectMailLines. The match is exact and case-sensitive:
// "Eudora" gives '9', but "eudora" gives '0', as does a name not listed here.
QChar C_Behavior_Restore::MailerCode(const QString& name)
{
    if (name == QLatin1String("Outlook Express"))
        return QLatin1Char('6');
    if (name == QLatin1String("Microsoft Outlook"))
        return QLatin1Char('7');
    if (name == QLatin1String("Mozilla Thunderbird"))
        return QLatin1Char('8');
    if (name == QLatin1String("Eudora"))
        return QLatin1Char('9');
    return QLatin1Char('0');
}

void C_Behavior_Restore::RestoreButtonClick()
{
    LogText(2, QStringLiteral("C_Behavior_Restore::RestoreButtonClick()"));
    C_Panel_Content_PanRestore* page = RestorePage();
    C_RJBackGUI* gui = GetBackGUI();
    C_Panel_Content_PanRestore_MenuPan_OptionPan* options = page->MenuPan()->OptionPan();
    const QString choice = GetUserDataPath() + QStringLiteral("torestore");
    C_RJRestoreTree* tree = page->TreePan()->Tree();
    // SaveSelection fails for two reasons, which WriteFailed tells apart. After a failed write the
    // button stays for another try; with nothing to restore it is hidden until onChecked shows it
    // again.
    if (!tree->SaveSelection(choice)) {
        if (tree->WriteFailed()) {
            Behavior()->PopupOk(RJT::tr("Impossible de preparer la restauration."));
        } else {
            Behavior()->PopupOk(RJT::tr("Rien a restaurer"));
            page->MenuPan()->RestoreButton()->hide();
        }
        return;
    }
    // Another folder must be a folder: an empty or relative one would put
    // files back in their first place or in the program's working folder.
    const bool origin = options->OriginButton()->isChecked();
    // The origin choice gives an empty target and skips the folder check. Otherwise a typed
    // "Retour" is relative and refused, while "C:\Retour" goes on.
    const QString target = origin ? QString() : options->FolderField()->text();
    if (!origin && (target.isEmpty() || !QDir::isAbsolutePath(target))) {
        Behavior()->PopupOk(RJT::tr("Vous devez choisir un dossier"));
        return;
    }
    C_RJConfigFile& store = gui->GetGuiStore();
    const QString mailer = options->MailerChoice()->currentText();
    // The mail lines are redirected only if the stored restore_origin is false, a mailer other
    // than "Logiciel d'origine" is chosen and the list file exists. The tests run in order, so
    // only a failure of RedirectMailLines itself ends the request here.
    if (!StringToBool(store.Get(QStringLiteral("restore_origin"))) && mailer != RJT::tr("Logiciel d'origine")
        && FileExists(choice)
        && !RedirectMailLines(choice, GetUserDataPath() + QStringLiteral("torestorenew"), MailerCode(mailer))) {
        Behavior()->PopupOk(RJT::tr("Impossible de preparer la restauration."));
        return;
    }
    gui->GetStateManager()->SetState(C_RJStateManager::STATE_RESTORE_ASKED, true);

    const bool replace = options->ReplaceButton()->isChecked();
    // Asked only for a replacement; a refusal returns before the command, the requested flag and
    // the stored options change.
    if (replace
        && !Behavior()->PopupYesNo(RJT::tr("Vous avez choisi de remplacer les fichiers existants, certains fichiers "
                                           "pourraient etre ecrases.\nVoulez vous continuer ?")))
        return;

    // One object serves every restore, so it is set up afresh here. Its arguments go in the order
    // replace flag, target folder, list file.
    command->Init(CMD_RESTORE_LIST);
    command->AddBool(replace);
    command->AddQString(target);
    command->AddQString(choice);
    Behavior()->Send(command.get());
    // CancelButtonClick relies on this flag: once it is set, command holds a request that can be
    // sent again with an answer.
    requested = true;

    // These choices are stored only once the request has been sent; a restore to the origin stores
    // an empty restore_path.
    store.Set(QStringLiteral("restore_overwrite"), replace ? QStringLiteral("1") : QStringLiteral("0"));
    store.Set(QStringLiteral("restore_path"), target);
    store.Save(true);
}

// Before any restore request there is nothing to stop. The button stands
// where "Restaurer" stood: a click meant for that one must not stop what it
// started, so the stop is asked first, as the backup's is. The restore may end
// while the question is open: the box then closes unanswered.
void C_Behavior_Restore::CancelButtonClick()
{
    LogText(2, QStringLiteral("C_Behavior_Restore::CancelButtonClick()"));
    if (!requested)
        return;
    C_RJButton* stop = RestorePage()->MenuPan()->StopButton();
    stop->setEnabled(false);
    const std::optional<int> answer = Behavior()->AskDuringRun(
        "Question", {{QT_TRANSLATE_NOOP("RJT", "Oui"), 40}, {QT_TRANSLATE_NOOP("RJT", "Non"), 40}},
        RJT::tr("Voulez vous annuler la restauration ?"), C_RJBehavior::RunningEnds(kRestoreEnded));
    stop->setEnabled(true);
    // An empty optional never equals 0, so with no answer at all, as with "Non" (1), nothing is
    // sent.
    if (answer != kAnswerYes)
        return;
    // The command still holds the last restore request and its arguments; the answer 0 marks it as
    // a cancellation.
    command->SetAnswer(0);
    Behavior()->Send(command.get());
}

void C_Behavior_Restore::PreviewClick(QTreeWidgetItem* row, int)
{
    LogText(2, QStringLiteral("C_Behavior_Restore::PreviewClick()"));
    C_RJBackGUI* gui = GetBackGUI();
    C_RJRestoreTree* tree = RestorePage()->TreePan()->Tree();
    C_RJCommand preview(CMD_PREVIEW);
    preview.AddUInt32(quint32(tree->ListIndexOf(row)));
    Behavior()->Send(&preview);
    if (C_RJSystray* tray = gui->GetTray())
        tray->SetState(C_RJSystray::STATE_WORKING);
    // A disabled tree takes no double click, so it cannot ask for a second preview meanwhile.
    tree->setEnabled(false);
    gui->setCursor(Qt::WaitCursor);
}

void C_Behavior_Restore::onChecked(C_RJTreeItem4State*, int, bool&)
{
    LogText(2, QStringLiteral("C_Behavior_Restore::onChecked()"));
    RestorePage()->MenuPan()->RestoreButton()->show();
}

C_Behavior_Delete::C_Behavior_Delete(C_RJBehavior* behavior) : C_RJPageController(behavior) {}

C_Behavior_Delete::~C_Behavior_Delete() = default;

bool C_Behavior_Delete::Init()
{
    C_Panel_Content_PanDelete* page = DeletePage();
    if (!page)
        return false;
    C_RJDeleteTree* tree = page->TreePan()->Tree();
    bool ok = bool(connect(page->MenuPan()->CleanButton(), &QPushButton::clicked, this,
                           &C_Behavior_Delete::DeleteButtonClick));
    ok = bool(connect(page->TreePan()->VersionChoice(), qOverload<int>(&QComboBox::currentIndexChanged), tree,
                      &C_RJRestoreTree::versionChanged)) && ok;
    ok = bool(connect(page->MenuPan()->CodePan()->ConfirmButton(), &QPushButton::clicked, this,
                      &C_Behavior_Delete::DeleteCodeClicked)) && ok;
    ok = bool(connect(tree, qOverload<C_RJTreeItem4State*, int, bool&>(&C_RJTree4State::isChecked), this,
                      &C_Behavior_Delete::onChecked, Qt::DirectConnection)) && ok;
    command = std::make_unique<C_RJCommand>();
    return ok;
}

bool C_Behavior_Delete::Shut()
{
    command.reset();
    return true;
}

void C_Behavior_Delete::DeleteButtonClick()
{
    LogText(2, QStringLiteral("C_Behavior_Delete::DeleteButtonClick()"));
    C_Panel_Content_PanDelete* page = DeletePage();
    C_RJDeleteTree* tree = page->TreePan()->Tree();
    const QString choice = GetUserDataPath() + QStringLiteral("todelete");
    if (tree->SaveSelection(choice)) {
        GetBackGUI()->GetStateManager()->SetState(C_RJStateManager::STATE_DELETE_ASKED, true);
        command->Init(CMD_DELETE);
        command->AddQString(choice);
        Behavior()->Send(command.get());
    } else if (tree->WriteFailed()) {
        Behavior()->PopupOk(RJT::tr("Impossible de preparer la suppression."));
    } else {
        Behavior()->PopupOk(RJT::tr("Rien a supprimer"));
    }
    // Hidden whatever the outcome, even after a failed write; the next check in the tree brings it
    // back through onChecked.
    page->MenuPan()->CleanButton()->hide();
}

// The stored password is a salted hash; a plain one left by an older version
// matches once and is stored hashed from then on.
void C_Behavior_Delete::DeleteCodeClicked()
{
    LogText(2, QStringLiteral("C_Behavior_Delete::DeleteCodeClicked()"));
    C_RJBackGUI* gui = GetBackGUI();
    C_Panel_Content_PanData_DeleteCodePan* code = DeletePage()->MenuPan()->CodePan();
    C_RJConfigFile& store = gui->GetGuiStore();
    QString rehashed;
    if (C_RJGuiPassword::Check(store.Get(QStringLiteral("password")), code->PasswordField()->text(), &rehashed)) {
        if (!rehashed.isEmpty()) {
            store.Set(QStringLiteral("password"), rehashed);
            store.Save(true);
        }
        code->hide();
        // The same request that C_Behavior_Data::onTabDeleteClicked sends directly when no
        // password is stored.
        Behavior()->SendId(CMD_REQUEST_DELETE);
    } else {
        Behavior()->PopupOk(RJT::tr("Le mot de passe saisi est invalide !"));
    }
    // Cleared after a match as well as a refusal, so the typed password does not stay in the
    // field. This must follow Check, which reads the text.
    code->PasswordField()->clear();
}

void C_Behavior_Delete::onChecked(C_RJTreeItem4State*, int, bool&)
{
    LogText(2, QStringLiteral("C_Behavior_Delete::onChecked()"));
    DeletePage()->MenuPan()->CleanButton()->show();
}
