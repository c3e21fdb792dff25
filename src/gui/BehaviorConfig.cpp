#include "gui/BehaviorConfig.h"

#include "app/AppCenter.h"
#include "app/AutoStart.h"
#include "app/FileLinks.h"
#include "app/FrontUrl.h"
#include "app/TmpFolder.h"
#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/BehaviorSave.h"
#include "gui/GuiPassword.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanConfigForms.h"
#include "gui/pages/PanConfigFrame.h"
#include "gui/pages/PanConfigGeneral.h"
#include "gui/pages/PanSave.h"
#include "gui/trees/BackTree.h"
#include "net/Net.h"
#include "platform/AtomicFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>

namespace {

const QString kPasswordKey = QStringLiteral("password");

void LogSlot(const char* slot)
{
    LogText(2, QStringLiteral("C_Behavior_Config::") + QLatin1String(slot) + QStringLiteral("()"));
}

C_Panel_Content_PanConfig_ConfigPan* Forms()
{
    return GetConfigPage()->ConfigPan();
}

C_RJConfigFile& GuiStore()
{
    return GetBackGUI()->GetGuiStore();
}

const char* const kNotSaved = QT_TRANSLATE_NOOP(
    "RJT", "Une erreur s'est produite lors de la sauvegarde de votre configuration.");

// Every change of a GUI setting is saved at once. One that cannot be saved
// is taken back: false, and the setting keeps what the file holds.
bool StoreGuiSetting(const QString& key, const QString& value)
{
    C_RJConfigFile& store = GuiStore();
    const QString before = store.Get(key);
    store.Set(key, value);
    if (store.Save(true))
        return true;
    store.Set(key, before);
    return false;
}

// Whether the typed text matches the stored password. A plain value left by
// an older version matches once and is stored hashed from then on.
bool PasswordMatches(const QString& typed)
{
    QString rehashed;
    if (!C_RJGuiPassword::Check(GuiStore().Get(kPasswordKey), typed, &rehashed))
        return false;
    if (!rehashed.isEmpty())
        StoreGuiSetting(kPasswordKey, rehashed);
    return true;
}

// The confirmation, then the hash of the new password stored (the stored
// one kept when it cannot be computed) and the panes of a set password.
void ConfirmAndStorePassword(C_RJBehavior* behavior, C_Panel_Content_PanConfig_ConfigPan_Password* form,
                             const QString& typed, const QString& confirmation)
{
    const QString hash = confirmation == typed ? C_RJGuiPassword::Hash(typed) : QString();
    if (confirmation != typed) {
        behavior->PopupOk(RJT::tr("Les mots de passe saisis ne correspondent pas !"));
    } else if (hash.isEmpty() || !StoreGuiSetting(kPasswordKey, hash)) {
        behavior->PopupOk(RJT::tr("Impossible d'enregistrer le mot de passe."));
    } else {
        behavior->PopupOk(RJT::tr("Le nouveau mot de passe a bien ete enregistre."));
        form->ShowPasswordPanes(true);
    }
}

// At least eight characters, the first '@' at index 2 or later, the last '.'
// at least two places after it and not the last character.
bool IsAcceptedEmail(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
    return address.size() >= 8 && at >= 2 && dot > at + 1 && dot != address.size() - 1
           && !HoldsLineBreakOrNul(address);
}

// The fourth flag of the stored reports value goes back unchanged, but only
// as digits: the value comes from the service and must not add a setting of
// its own to the settings text.
QString StoredReportsFlag()
{
    const QStringList stored = SplitEscaped(CoreSetting("rapport"), QLatin1Char(','));
    if (stored.size() != 4 || !IsInteger(stored[3]) || stored[3].startsWith(QLatin1Char('-')))
        return QStringLiteral("1");
    return stored[3];
}

// Whether any of the four proxy fields holds a text that `refused` refuses.
template <typename Test>
bool AnyProxyField(const C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm* proxy, Test refused)
{
    for (const QLineEdit* field : {proxy->HostField(), proxy->PortField(), proxy->UserField(), proxy->PasswordField()}) {
        if (refused(field->text()))
            return true;
    }
    return false;
}

// The proxy text has no escape: a comma in a field would shift the fields
// the core reads.
bool HasComma(const QString& text)
{
    return text.contains(QLatin1Char(','));
}

void RefuseTmpFolder(C_RJBehavior* behavior, C_Panel_Content_PanConfig_ConfigPan_TempDir* form)
{
    behavior->PopupOk(RJT::tr("Impossible de selectionner ce dossier."));
    form->Refresh();
}

// The wait cursor over the whole program while the GUI thread is blocked.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

bool C_Behavior_Config::Init()
{
    AutoStart(StringToBool(GuiStore().Get(QStringLiteral("auto_start"))));
    C_Panel_Content_PanConfig* page = GetConfigPage();
    if (!page)
        return false;
    C_Panel_Content_PanConfig_ConfigPan* forms = page->ConfigPan();
    C_Panel_Content_PanConfig_ConfigPan_Password* password = forms->PasswordForm();
    const struct {
        QAbstractButton* button;
        void (C_Behavior_Config::*slot)();
    } connections[] = {
        {forms->AdvancedForm()->ValidateButton(), &C_Behavior_Config::onAdvancedValidationClicked},
        {forms->PlanningForm()->ValidateButton(), &C_Behavior_Config::planifClicked},
        {forms->VersionCountForm()->ValidateButton(), &C_Behavior_Config::versionClicked},
        {forms->GeneralForm()->ValidateButton(), &C_Behavior_Config::generalClicked},
        {password->SetPane()->ValidateButton(), &C_Behavior_Config::newPassClicked},
        {password->DeletePane()->ValidateButton(), &C_Behavior_Config::delPassClicked},
        {password->ChangePane()->ValidateButton(), &C_Behavior_Config::updPassClicked},
        {forms->PasswordGate()->PasswordInput()->ValidateButton(), &C_Behavior_Config::inputPassClicked},
        {forms->TempDirForm()->ValidateButton(), &C_Behavior_Config::tmpDirClicked},
        {forms->ReportsForm()->ValidateButton(), &C_Behavior_Config::repportClicked},
        {forms->EmailForm()->ValidateButton(), &C_Behavior_Config::emailClicked},
        {forms->AdvancedForm()->HttpForm()->TestButton(), qOverload<>(&C_Behavior_Config::testConnectClicked)},
    };
    bool ok = true;
    for (const auto& c : connections)
        ok = bool(connect(c.button, &QAbstractButton::clicked, this, c.slot)) && ok;
    return ok;
}

bool C_Behavior_Config::Shut()
{
    return true;
}

void C_Behavior_Config::onAdvancedValidationClicked()
{
    LogSlot("onAdvancedValidationClicked");
    C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm* proxy = Forms()->AdvancedForm()->HttpForm();
    if (AnyProxyField(proxy, HasComma)) {
        Behavior()->PopupOk(RJT::tr("Les parametres du proxy ne peuvent pas contenir de virgule."));
        return;
    }
    // The settings keep one line per value.
    if (AnyProxyField(proxy, HoldsLineBreakOrNul)) {
        Behavior()->PopupOk(RJT::tr("Les parametres du proxy ne peuvent pas contenir de retour a la ligne."));
        return;
    }
    const QString text = proxy->GetSettings();
    const QStringList parts = SplitEscaped(text, QLatin1Char(','));
    const bool missing = parts.size() < 3 || parts[1] == QLatin1String(" ") || parts[2] == QLatin1String(" ");
    if (parts.value(0) != QLatin1String("0") && missing) {
        Behavior()->PopupOk(RJT::tr("Vous devez specifier une adresse et un port pour utiliser un proxy"));
        return;
    }
    if (!testConnectClicked(false))
        return;
    Behavior()->SendIdString(CMD_PROXY, text);
    Behavior()->SendId(CMD_GET_HOME_PAGE);
}

void C_Behavior_Config::planifClicked()
{
    LogSlot("planifClicked");
    Behavior()->SendIdString(CMD_SEND_CONFIG, Forms()->PlanningForm()->PlanificationForm()->GetSettings());
}

// A refused lower count shows the stored one again: nothing was sent.
void C_Behavior_Config::versionClicked()
{
    LogSlot("versionClicked");
    C_Panel_Content_PanConfig_ConfigPan_VersionCountPan* pan = Forms()->VersionCountForm()->CountPan();
    const QString chosen = pan->VersionList()->currentText();
    if (StringToInt64(chosen) < StringToInt64(CoreSetting("numversions"))
        && !Behavior()->PopupYesNo(RJT::tr("Diminuer le nombre de versions entrainera la suppression de "
                                           "donnees.\nEtes vous sur ?"))) {
        (void)pan->Refresh();
        return;
    }
    Behavior()->SendIdString(CMD_SEND_CONFIG, QStringLiteral("&numversions=") + chosen);
}

// Only a changed display option rebuilds the backup tree: the start box
// alone leaves it as it is. The logon entry follows the start box only once
// the store holds it, so that a store that could not be saved never leaves an
// entry the next start would undo.
void C_Behavior_Config::generalClicked()
{
    LogSlot("generalClicked");
    C_RJBackGUI* gui = GetBackGUI();
    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig* general = Forms()->GeneralForm();
    const bool files = general->SelectionPan()->FolderContentBox()->isChecked();
    const bool hidden = general->SelectionPan()->HiddenFilesBox()->isChecked();
    const bool start = general->AutoStartPan()->StartBox()->isChecked();
    C_RJConfigFile& store = gui->GetGuiStore();
    const bool changed = store.Get(QStringLiteral("tree_view_file")) != BoolToString(files)
                         || store.Get(QStringLiteral("tree_view_hidden")) != BoolToString(hidden);
    store.Set(QStringLiteral("tree_view_file"), BoolToString(files));
    store.Set(QStringLiteral("tree_view_hidden"), BoolToString(hidden));
    store.Set(QStringLiteral("auto_start"), BoolToString(start));
    const bool saved = store.Save(true);
    if (saved)
        AutoStart(start);
    if (changed) {
        C_RJBackTree* tree = GetSavePage()->TreePan()->Tree();
        tree->showFiles = files;
        tree->showHidden = hidden;
        tree->populate(CoreSetting("allowed_drive"), CoreSetting("allowed_mailers"), SelectionFilePath());
    }
    if (saved)
        gui->GetLook()->SetStatus(RJT::tr("Votre configuration a bien ete enregistree."), QString(), true);
    else
        Behavior()->PopupOk(RJT::tr(kNotSaved));
}

void C_Behavior_Config::newPassClicked()
{
    LogSlot("newPassClicked");
    C_Panel_Content_PanConfig_ConfigPan_Password* form = Forms()->PasswordForm();
    C_Panel_Content_PanConfig_ConfigPan_PasswordPan* pane = form->SetPane();
    const QString typed = pane->NewField()->text();
    if (typed.isEmpty())
        Behavior()->PopupOk(RJT::tr("Le mot de passe saisi est invalide !"));
    else
        ConfirmAndStorePassword(Behavior(), form, typed, pane->ConfirmField()->text());
    pane->NewField()->clear();
    pane->ConfirmField()->clear();
}

void C_Behavior_Config::delPassClicked()
{
    LogSlot("delPassClicked");
    C_Panel_Content_PanConfig_ConfigPan_Password* form = Forms()->PasswordForm();
    QLineEdit* old = form->DeletePane()->OldField();
    if (C_RJGuiPassword::Check(GuiStore().Get(kPasswordKey), old->text())) {
        if (StoreGuiSetting(kPasswordKey, QString())) {
            Behavior()->PopupOk(RJT::tr("Le mot de passe a ete desactive."));
            form->ShowPasswordPanes(false);
        } else {
            Behavior()->PopupOk(RJT::tr(kNotSaved));
        }
    } else {
        Behavior()->PopupOk(RJT::tr("Le mot de passe saisi est invalide !"));
    }
    old->clear();
}

void C_Behavior_Config::updPassClicked()
{
    LogSlot("updPassClicked");
    C_Panel_Content_PanConfig_ConfigPan_Password* form = Forms()->PasswordForm();
    C_Panel_Content_PanConfig_ConfigPan_PasswordChangePan* pane = form->ChangePane();
    const QString typed = pane->NewField()->text();
    if (typed.isEmpty()) {
        // The old field keeps its text.
        Behavior()->PopupOk(RJT::tr("Le mot de passe saisi est invalide !"));
        pane->NewField()->clear();
        pane->ConfirmField()->clear();
        return;
    }
    if (!PasswordMatches(pane->OldField()->text()))
        Behavior()->PopupOk(RJT::tr("L'ancien mot de passe saisi est invalide !"));
    else
        ConfirmAndStorePassword(Behavior(), form, typed, pane->ConfirmField()->text());
    pane->OldField()->clear();
    pane->NewField()->clear();
    pane->ConfirmField()->clear();
}

void C_Behavior_Config::inputPassClicked()
{
    LogSlot("inputPassClicked");
    C_Panel_Content_PanConfig* page = GetConfigPage();
    QLineEdit* field = page->ConfigPan()->PasswordGate()->PasswordInput()->PasswordField();
    const QString typed = field->text();
    field->clear();
    if (PasswordMatches(typed))
        page->ShowConfigMenu();
    else
        Behavior()->PopupOk(RJT::tr("Le mot de passe saisi est invalide !"));
}

// The chosen folder is judged by the centre's rules before anything is asked
// or made, and the centre refuses what it will not take; only a folder it
// took is sent to the core, whose answer tells whether it was saved. After a
// refusal or "Non" the field shows the stored folder again, as the form always
// shows it, so that "Valider" keeps it unchanged.
void C_Behavior_Config::tmpDirClicked()
{
    LogSlot("tmpDirClicked");
    C_Panel_Content_PanConfig_ConfigPan_TempDir* form = Forms()->TempDirForm();
    QString folder = form->TempDirPan()->FolderField()->text();
    if (folder.isEmpty()) {
        Behavior()->PopupOk(RJT::tr("Vous devez choisir un dossier"));
        form->Refresh();
        return;
    }
    EnsureTrailingSlash(folder);
    I_RJAppCenter* center = GetAppCenter();
    const QString refusal = center ? TmpParentRefusal(folder, TmpProtectedFolders(*center),
                                                      center->GetInstallPath() + QStringLiteral("Tmp/"))
                                   : QStringLiteral("no application centre");
    if (!refusal.isEmpty()) {
        LogText(1, QStringLiteral("-Error-C_Behavior_Config::tmpDirClicked() > refused ") + folder
                       + QStringLiteral(": ") + refusal);
        RefuseTmpFolder(Behavior(), form);
        return;
    }
    if (!DirExists(folder) && !Behavior()->PopupYesNo(RJT::tr("Voulez-vous creer ce dossier ?"))) {
        form->Refresh();
        return;
    }
    QString tmp = folder + QStringLiteral("Tmp/");
    bool taken = plat::MakePrivateFolder(tmp);
    if (taken) {
        center->SetTmpPath(tmp);
        NormalizeDirPath(tmp);
        taken = center->GetTmpPath() == tmp;
    }
    if (!taken) {
        RefuseTmpFolder(Behavior(), form);
        return;
    }
    Behavior()->SendIdString(CMD_TEMP_PATH, tmp);
}

void C_Behavior_Config::repportClicked()
{
    LogSlot("repportClicked");
    const C_Panel_Content_PanConfig_ConfigPan_ReportsPan* pane = Forms()->ReportsForm()->ReportsPan();
    Behavior()->SendIdString(CMD_SEND_CONFIG, QStringLiteral("&rapport=1,") + BoolToString(pane->ActivityBox()->isChecked())
                                                  + QLatin1Char(',') + BoolToString(pane->ErrorBox()->isChecked())
                                                  + QLatin1Char(',') + StoredReportsFlag());
}

// The core's answer shows whether the service took the address.
void C_Behavior_Config::emailClicked()
{
    LogSlot("emailClicked");
    const QString address = Forms()->EmailForm()->EmailPan()->NewAddressField()->text();
    if (IsAcceptedEmail(address))
        Behavior()->SendIdString(CMD_SET_EMAIL, address);
    else
        Behavior()->PopupOk(RJT::tr("Format d'email incorrecte"));
}

// The proxy and the service pair apply to this request alone: what the
// user typed is tried without changing the network path or the identity of
// anything else the program sends.
bool C_Behavior_Config::testConnectClicked(bool showSuccess)
{
    LogSlot("testConnectClicked");
    const C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm* proxy = Forms()->AdvancedForm()->HttpForm();
    const bool useProxy = proxy->UseBox()->isChecked();
    S_RJNetRequestOptions options;
    options.useProxy = useProxy;
    LogText(2, QStringLiteral("C_Behavior_Config::testConnectClicked() > ")
                   + (useProxy ? QStringLiteral("chk") : QStringLiteral("nchk")));
    if (useProxy) {
        options.proxyHost = proxy->HostField()->text();
        options.proxyPort = proxy->PortField()->text();
        options.proxyUser = proxy->UserField()->text();
        options.proxyPassword = proxy->PasswordField()->text();
    }
    const QString program = GetShortPath(GetInstallPath());
    options.caInfo = program + QStringLiteral("cacert.pem");
    options.sslCert = program + QStringLiteral("service_pub.pem");
    options.sslKey = program + QStringLiteral("service_priv.pem");
    options.sslKeyPassword = CoreSetting("certif_pass");

    QString reply;
    int result = NET_ERROR;
    {
        const WaitCursor wait;
        C_RJNet net;
        net.SetRequestOptions(options);
        result = net.RequestForm(FrontUrl() + QStringLiteral("urltest.txt"), nullptr, nullptr, QString(), &reply,
                                 QString());
    }
    const bool passed = result == NET_OK && reply.contains(QLatin1String("TESTOK"));
    if (passed && showSuccess)
        Behavior()->PopupOk(RJT::tr("La connection a ete testee avec succes."));
    else if (!passed && useProxy)
        Behavior()->PopupOk(RJT::tr("Impossible d'etablir la connection, veuillez verifier vos parametres de "
                                    "connection a internet et de proxy."));
    else if (!passed)
        Behavior()->PopupOk(RJT::tr("Impossible detablir la connection, veuillez verifier vos parametres de "
                                    "connection a internet."));
    return passed;
}

void C_Behavior_Config::testConnectClicked()
{
    testConnectClicked(true);
}
