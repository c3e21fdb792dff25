/*
 * Turns the core's commands into what the user sees: footer status, message boxes, tray icon,
 * progress and the home page's web view. Process chooses by command id, checks the fields by
 * position and type, and passes longer reactions to methods of their own. The tray icon's state is
 * also read back: NetState, ListingNotReceived and ServiceAnswered use it to decide whether the
 * present display may be replaced. Two flags outlive a single command: m_relaunch for the
 * automatic retry and m_serviceStateTold for the one box about the service.
 */
#include "gui/CommandReactions.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/RaiseBox.h"
#include "gui/StateManager.h"
#include "gui/Systray.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanConfigForms.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeHtml.h"
#include "gui/pages/PanHomeManualBackup.h"
#include "gui/pages/PanHomeMenu.h"
#include "gui/pages/PanRestore.h"
#include "gui/pages/WebView.h"
#include "gui/trees/RestoreTree.h"

#include <QFileInfo>
#include <QProgressBar>

namespace {

// Status codes with actions of their own.
constexpr quint32 kStatusNoPreview = 29;
constexpr quint32 kStatusAccountRefused = 41; // with the HTTP status
constexpr quint32 kStatusServiceAnswers = 42;
constexpr quint32 kStatusDeletionChecked = 46; // with the entries deleted and still stored

// Pairs a code with its source text. QT_TRANSLATE_NOOP only marks the text for the translation
// tools; the translation itself happens where the text is used.
struct S_CodeText {
    quint32 code;
    const char* text;
};

// The texts of 37 and 38 end in "de" because NoticeText appends the application's name to them.
const S_CodeText kNotices[] = {
    {15, QT_TRANSLATE_NOOP("RJT", "Debut de la sauvegarde")},
    {16, QT_TRANSLATE_NOOP("RJT", "Fin de la sauvegarde")},
    {21, QT_TRANSLATE_NOOP("RJT", "Sauvegarde annulee par l'utilisateur")},
    {22, QT_TRANSLATE_NOOP("RJT", "Une erreur est survenue pendant la sauvegarde")},
    {26, QT_TRANSLATE_NOOP("RJT", "Aucune donnee a sauvegarder")},
    {36, QT_TRANSLATE_NOOP("RJT", "Erreur durant la mise a jour")},
    {37, QT_TRANSLATE_NOOP("RJT", "Debut de la mise a jour de")},
    {38, QT_TRANSLATE_NOOP("RJT", "Fin de la mise a jour de")},
    {39, QT_TRANSLATE_NOOP("RJT", "Espace insuffisant pour la sauvegarde")},
};

// Looked up first by Status. A code with no entry here opens no box unless its own branch builds a
// text.
const S_CodeText kStatuses[] = {
    {23, QT_TRANSLATE_NOOP("RJT", "Repertoire de destination incorrect")},
    {24, QT_TRANSLATE_NOOP("RJT", "La restauration comporte des erreurs")},
    {25, QT_TRANSLATE_NOOP("RJT", "La restauration s'est deroulee avec succes")},
    {27, QT_TRANSLATE_NOOP("RJT", "La restauration a ete annulee")},
    {43, QT_TRANSLATE_NOOP("RJT", "La restauration n'a pas pu demarrer")},
    {44, QT_TRANSLATE_NOOP("RJT", "La suppression n'a pas pu etre envoyee")},
    {kStatusNoAccount,
     QT_TRANSLATE_NOOP("RJT",
                       "Sauvegarde et restauration impossibles : votre compte n'est pas configure sur cet "
                       "ordinateur. Le programme le redemande au service ; reessayez dans quelques instants.")},
    {47,
     QT_TRANSLATE_NOOP("RJT", "La reponse du service a votre suppression n'est pas parvenue : son resultat est "
                              "inconnu. Consultez l'onglet DONNEES pour voir ce qui est encore stocke.")},
    {kStatusNoPreview, QT_TRANSLATE_NOOP("RJT", "Impossible de previsualiser le fichier")},
};

// The phases shown in the footer's status and the icon's tooltip.
const S_CodeText kPhaseSteps[] = {
    {2, QT_TRANSLATE_NOOP("RJT", "Recherche des fichiers en cours...")},
    {34, QT_TRANSLATE_NOOP("RJT", "Recherche des emails en cours...")},
    {3, QT_TRANSLATE_NOOP("RJT", "Comparaison des fichiers en cours...")},
    {35, QT_TRANSLATE_NOOP("RJT", "Comparaison des emails en cours...")},
    {11, QT_TRANSLATE_NOOP("RJT", "Reception de la liste de vos donnees distantes...")},
};
// The one phase that also turns the tray icon busy.
constexpr quint32 kStepListing = 11;

// The steps shown as the progress record's text.
const S_CodeText kTextSteps[] = {
    {4, QT_TRANSLATE_NOOP("RJT", "(Chiffrement)")},
    {5, QT_TRANSLATE_NOOP("RJT", "(Dechiffrement)")},
    {7, QT_TRANSLATE_NOOP("RJT", "(Compression)")},
    {8, QT_TRANSLATE_NOOP("RJT", "(Decompression)")},
    {9, QT_TRANSLATE_NOOP("RJT", "(Empaquetage)")},
    {10, QT_TRANSLATE_NOOP("RJT", "(Envoi)")},
    {12, QT_TRANSLATE_NOOP("RJT", "Envoi du paquet de fichiers")},
    {13, QT_TRANSLATE_NOOP("RJT", "(Reception)")},
    {32, QT_TRANSLATE_NOOP("RJT", "(Analyse)")},
    {33, QT_TRANSLATE_NOOP("RJT", "(Finalisation)")},
};

// N is deduced from the array, so a table can grow without a count to keep in step. The first
// entry with the code wins, and an unknown code gives null.
template <std::size_t N>
const char* TextOf(const S_CodeText (&table)[N], quint32 code)
{
    for (const S_CodeText& entry : table) {
        if (entry.code == code)
            return entry.text;
    }
    return nullptr;
}

// An unknown code gives an empty string, which Process still hands to the raise box. Code 37 gives
// "Debut de la mise a jour de", a space and the application's name.
QString NoticeText(quint32 code)
{
    const char* text = TextOf(kNotices, code);
    if (!text)
        return {};
    QString notice = RJT::tr(text);
    if (code == 37 || code == 38)
        notice += QLatin1Char(' ') + GetAppName();
    return notice;
}

// Used both to open the page and to recognise it: ServiceAnswered compares the view with this same
// path, so the two must not diverge.
QString OfflinePage()
{
    return C_RJWebView::InfoFolder() + QStringLiteral("offline.htm");
}

// Exactly one field, a Boolean.
bool OneBool(const I_RJCommand* command, bool& value)
{
    return command->GetCount() == 1 && command->GetBool(0, value);
}

} // namespace

// True means that the id is known, even when the fields were unusable and nothing was done; false
// is left to unknown ids.
bool C_RJCommandReactions::Process(I_RJCommand* command)
{
    C_RJStateManager* states = m_gui->GetStateManager();
    C_RJBackLook* look = m_gui->GetLook();
    // Shared by the cases below, which use a value only after its getter has succeeded.
    bool flag = false;
    quint32 code = 0;
    QString text;
    switch (command->GetId()) {
    case CMD_BACKUP:
        if (OneBool(command, flag))
            BackupAnswer(flag);
        return true;
    case CMD_REQUEST_RESTORE:
    case CMD_REQUEST_DELETE:
        if (!OneBool(command, flag))
            return true;
        // Both listings answer with the same Boolean; the command id tells which page was waiting
        // for it.
        if (flag)
            states->SetState(command->GetId() == CMD_REQUEST_RESTORE ? C_RJStateManager::STATE_RESTORE
                                                                     : C_RJStateManager::STATE_DELETE,
                             true);
        else
            ListingNotReceived();
        return true;
    case CMD_GET_CONFIG:
        look->RefreshSettings();
        return true;
    case CMD_SEND_CONFIG:
    case CMD_TEMP_PATH:
        // The core's answer once it stored the settings or the new folder, or could not.
        if (command->GetCount() < 1)
            return true;
        // A first field that is not a Boolean counts as a failure, so the user is not told that
        // the settings were stored.
        if (command->GetBool(0, flag) && flag)
            look->SetStatus(RJT::tr("Votre configuration a bien ete enregistree."), QString(), true);
        else
            m_behavior->PopupOk(
                RJT::tr("Une erreur s'est produite lors de la sauvegarde de votre configuration."));
        return true;
    case CMD_SET_EMAIL:
        if (command->GetCount() < 1)
            return true;
        // An unreadable answer and a refusal get different boxes: the first speaks of the
        // configuration, the second of the email.
        if (!command->GetBool(0, flag))
            m_behavior->PopupOk(
                RJT::tr("Une erreur s'est produite lors de la sauvegarde de votre configuration."));
        else if (flag)
            EmailSaved();
        else
            m_behavior->PopupOk(RJT::tr("Une erreur s'est produite lors de la sauvegarde de votre email."));
        return true;
    // The first field is tried as a number, then as a string, so one command carries either a
    // known code or a ready text.
    case CMD_NOTICE:
        // Codes and strings from the core or the service: shown as text.
        if (command->GetCount() >= 1 && command->GetUInt32(0, code))
            C_RJRaiseBox::Show(NoticeText(code));
        else if (command->GetCount() >= 1 && command->GetQString(0, text))
            C_RJRaiseBox::Show(text);
        return true;
    case CMD_BACKUP_FAILED:
        // Follows the notice of the failure: the box says why.
        if (command->GetCount() == 1 && command->GetQString(0, text))
            m_behavior->PopupOk(RJT::tr("La sauvegarde a echoue :") + QLatin1Char('\n') + text);
        return true;
    case CMD_STATUS:
        Status(command);
        return true;
    case CMD_STEP:
        if (command->GetCount() >= 1 && command->GetUInt32(0, code))
            Step(code);
        return true;
    case CMD_CURRENT_FILE:
        CurrentFile(command);
        return true;
    // Only the percentage is filled in; the other members of the record keep their defaults.
    case CMD_PROGRESS: {
        C_RJProgressInfo info;
        if (command->GetCount() == 1 && command->GetUInt16(0, info.percent))
            look->ShowProgress(info);
        return true;
    }
    case CMD_RUNNING:
        if (command->GetCount() >= 1 && command->GetUInt32(0, code))
            Running(code);
        return true;
    // This id brings the folder being searched; the running and final totals come under
    // CMD_SCAN_PROGRESS.
    case CMD_CALCULATE:
        Scanning(command, QT_TRANSLATE_NOOP("RJT", "Recherche des fichiers en cours..."));
        return true;
    case CMD_SCAN_PROGRESS:
        Calculation(command);
        return true;
    case CMD_MAIL_SCAN_PROGRESS:
        Scanning(command, QT_TRANSLATE_NOOP("RJT", "Recherche des messages en cours..."));
        return true;
    // Known but without effect here; returning true keeps it from being reported as unknown.
    case CMD_CHECKING:
        return true;
    case CMD_PREVIEW_DONE:
        PreviewEnded();
        return true;
    case CMD_NET_STATE:
        if (OneBool(command, flag))
            NetState(flag);
        return true;
    // Only noted here. The message itself is shown by TellSettingsReset.
    case CMD_SETTINGS_RESET:
        if (command->GetCount() == 2 && command->GetQString(0, text) && command->GetBool(1, flag))
            m_settingsReset.SetCoreKeptAside(text, flag);
        return true;
    case CMD_HOME_PAGE:
        // At once, in the order the commands came: nothing else runs first.
        if (command->GetCount() == 1 && command->GetQString(0, text))
            Navigate(text);
        return true;
    default:
        return false;
    }
}

// Brings together what the core reported under CMD_SETTINGS_RESET and what the GUI's own store
// kept aside.
void C_RJCommandReactions::TellSettingsReset()
{
    m_settingsReset.ShowOnce(*m_behavior, m_gui->GetGuiStore().KeptAside());
}

// The core stored the address the service took: the form shows it.
void C_RJCommandReactions::EmailSaved()
{
    m_gui->GetLook()->SetStatus(RJT::tr("Votre email a bien ete enregistree."), QString(), true);
    // The core changed the store on its side, so it is loaded again before the form is refreshed.
    m_gui->GetCoreStore().Load(true);
    if (C_Panel_Content_PanConfig* config = GetConfigPage())
        config->ConfigPan()->EmailForm()->Refresh();
}

// Size, files and mails, nothing more.
void C_RJCommandReactions::Calculation(I_RJCommand* command)
{
    quint64 size = 0;
    quint32 files = 0;
    quint32 mails = 0;
    if (command->GetCount() == 3 && command->GetUInt64(0, size) && command->GetUInt32(1, files)
        && command->GetUInt32(2, mails))
        m_calculation.Show(qint64(size), files, mails, command->IsAnswer());
}

// The pages of stored data were asked for from the data page: the user is
// back there, without the listing's line in the footer, and told.
void C_RJCommandReactions::ListingNotReceived()
{
    m_gui->GetLook()->SetStatus(QString(), QString(), true);
    // Only a busy icon goes back to idle. An offline icon stays, since a listing that failed does
    // not show that the service is back.
    const C_RJSystray* tray = m_gui->GetTray();
    if (tray && tray->GetState() == C_RJSystray::STATE_WORKING)
        SetTray(C_RJSystray::STATE_IDLE);
    // Set before the box, so the data page is already the current one when the message opens.
    m_gui->GetStateManager()->SetState(C_RJStateManager::STATE_DATA, true);
    m_behavior->PopupOk(RJT::tr("La liste de vos donnees n'a pas pu etre recue"));
}

// The relaunch question is asked only while the flag is clear; once set, each
// refusal asks the core to try again later.
void C_RJCommandReactions::BackupAnswer(bool running)
{
    C_RJStateManager* states = m_gui->GetStateManager();
    // Any answer to a backup request ends the silence: the next service status during a manual
    // request may open a box again.
    m_serviceStateTold = false;
    if (running) {
        states->SetState(C_RJStateManager::STATE_BACKING_UP, true);
        m_relaunch = false;
        return;
    }
    // A yes at the first refusal sets the flag, so a second refusal goes straight to the retry
    // without a question. A no leaves it clear, and the next refusal asks again. A backup that
    // starts clears it.
    if (!m_relaunch)
        m_relaunch = m_behavior->PopupYesNoAuto(
            RJT::tr("Voulez-vous que cette sauvegarde se relance automatiquement ?"));
    if (m_relaunch)
        m_behavior->SendIdString(CMD_CHECK_OK_RETRY, QStringLiteral("R"));
    states->SetState(C_RJStateManager::STATE_BACKING_UP, false);
}

// Opens at most one box per command: the branches prepare a text, and the end shows it if it is
// not empty. A first field that is not a number is taken as the message itself.
void C_RJCommandReactions::Status(I_RJCommand* command)
{
    if (command->GetCount() < 1)
        return;
    quint32 code = 0;
    QString text;
    if (!command->GetUInt32(0, code)) {
        // A message from the core or the service, shown even when empty.
        if (command->GetQString(0, text))
            m_behavior->PopupOk(text);
        return;
    }
    // The table gives the default text; the branches below can replace it or add actions. For code
    // 29 the table's text stays and the preview is ended as well.
    if (const char* known = TextOf(kStatuses, code))
        text = RJT::tr(known);
    if (code == kStatusServiceUnreachable) {
        // The box only answers the user's own request, once: its greeting and
        // its backup may both find the service out of reach.
        if (TellServiceStateOnce()) {
            text = RJT::tr("Impossible de se connecter au serveur.\n");
            if (StringToBool(m_gui->GetCoreStore().Get(QStringLiteral("use_http_proxy"))))
                text += RJT::tr("Verifiez si la configuration de votre proxy est correcte.");
        }
        // The icon and the page follow every such status; only the box is limited to one.
        SetTray(C_RJSystray::STATE_OFFLINE);
        ShowOfflinePage();
    } else if (code == kStatusAccountRefused) {
        // The service answered: no outage, and nothing to check on this side.
        ServiceAnswered();
        quint32 httpStatus = 0;
        command->GetUInt32(1, httpStatus);
        // The outage display has already been taken back at this point, so it goes even when no
        // box is due.
        if (TellServiceStateOnce())
            text = RJT::tr("Le service a refuse la connexion de ce compte (HTTP %1).").arg(httpStatus);
    } else if (code == kStatusServiceAnswers) {
        ServiceAnswered();
    } else if (code == kStatusDeletionChecked) {
        // All three fields must be readable; with a count missing the text stays empty and no
        // figures are shown.
        quint32 deleted = 0, stored = 0;
        if (command->GetCount() == 3 && command->GetUInt32(1, deleted) && command->GetUInt32(2, stored))
            text = RJT::tr("La reponse du service a votre suppression n'est pas parvenue. D'apres la liste de vos "
                           "donnees, %1 element(s) ont ete supprime(s) et %2 sont toujours stocke(s).")
                       .arg(deleted)
                       .arg(stored);
    } else if (code == kStatusNoPreview) {
        PreviewEnded();
    }
    // Code 42, for instance, arrives here with no text: it only takes back the outage display.
    if (!text.isEmpty())
        m_behavior->PopupOk(text);
}

// Outside a manual request this returns false without setting the flag, so an outage in the
// background does not use up the one box. Within a request, a first unreachable status opens the
// box and a second one stays silent until BackupAnswer clears the flag.
bool C_RJCommandReactions::TellServiceStateOnce()
{
    if (!IsManualBackupRequested() || m_serviceStateTold)
        return false;
    m_serviceStateTold = true;
    return true;
}

// Looks in the phases first, then in the text steps. A phase goes to the footer's status and the
// tooltip, a text step into the progress record.
void C_RJCommandReactions::Step(quint32 code)
{
    C_RJProgressInfo info;
    if (const char* phase = TextOf(kPhaseSteps, code)) {
        const QString text = RJT::tr(phase);
        m_gui->GetLook()->SetStatus(text, QString(), false);
        // Running has no started code for a listing, so this step is what turns the icon busy.
        // ListingNotReceived puts it back when the listing fails.
        if (code == kStepListing)
            SetTray(C_RJSystray::STATE_WORKING);
        SetTrayTip(text);
    } else if (const char* step = TextOf(kTextSteps, code)) {
        info.text = RJT::tr(step);
    }
    // Reached for every code: a phase or an unknown code passes a record with default values.
    m_gui->GetLook()->ShowProgress(info);
}

// Name, item number and count, bytes done, item size, total: all six or nothing.
void C_RJCommandReactions::CurrentFile(I_RJCommand* command)
{
    C_RJProgressInfo info;
    QString name;
    // The getters fill the record one after another, and the first failure returns. The
    // half-filled record is local, so nothing of it is shown.
    if (command->GetCount() != 6 || !command->GetQString(0, name) || !command->GetUInt32(1, info.itemNumber)
        || !command->GetUInt32(2, info.itemCount) || !command->GetUInt64(3, info.sizeDone)
        || !command->GetUInt64(4, info.itemSize) || !command->GetUInt64(5, info.sizeTotal))
        return;
    info.text = RJT::tr("de") + QLatin1Char(' ') + name;
    m_gui->GetLook()->ShowProgress(info);
}

// The codes come in pairs, started and ended. Each end clears the state its start had set and
// turns the icon idle, so a new kind of work needs both halves.
void C_RJCommandReactions::Running(quint32 code)
{
    C_RJStateManager* states = m_gui->GetStateManager();
    C_RJBackLook* look = m_gui->GetLook();
    switch (code) {
    case 15: // backup started
        states->SetState(C_RJStateManager::STATE_BACKING_UP, true);
        // Scanning may have turned the footer's progress off; a starting backup turns it on again.
        look->ShowFooterProgress(true);
        look->SetStatus(QString(), QString(), true);
        SetTray(C_RJSystray::STATE_WORKING);
        break;
    case 16: // backup ended
        states->SetState(C_RJStateManager::STATE_BACKING_UP, false);
        look->SetStatus(QString(), QString(), true);
        SetTray(C_RJSystray::STATE_IDLE);
        break;
    case 17: // deletion started
        states->SetState(C_RJStateManager::STATE_DELETING, true);
        SetTray(C_RJSystray::STATE_WORKING);
        break;
    case 18: // deletion ended
        states->SetState(C_RJStateManager::STATE_DELETING, false);
        // Of the three ends, only this one changes the page: the listing on the delete page may no
        // longer match what is stored.
        states->SetState(C_RJStateManager::STATE_HOME, true);
        look->SetStatus(QString(), QString(), true);
        SetTray(C_RJSystray::STATE_IDLE);
        break;
    case 19: // restore started
        states->SetState(C_RJStateManager::STATE_RESTORING, true);
        SetTray(C_RJSystray::STATE_WORKING);
        break;
    case 20: // restore ended
        states->SetState(C_RJStateManager::STATE_RESTORING, false);
        look->SetStatus(QString(), QString(), true);
        SetTray(C_RJSystray::STATE_IDLE);
        break;
    default:
        break;
    }
}

// A folder being scanned for a size calculation or a mail scan.
void C_RJCommandReactions::Scanning(I_RJCommand* command, const char* text)
{
    C_RJBackLook* look = m_gui->GetLook();
    look->FlushFooter();
    // Folder commands can follow one another, so the progress is switched off only while its bar
    // is not already hidden.
    if (!look->MainPanel()->Footer()->VolumeBar()->isHidden())
        look->ShowFooterProgress(false);
    QString folder;
    // Without a folder name the status and the tooltip keep their text, though the progress has
    // already been hidden.
    if (!command->GetQString(0, folder))
        return;
    look->SetStatus(RJT::tr(text), folder, false);
    SetTrayTip(RJT::tr(text));
}

// While the service is busy with a backup or a listing, the icon and the
// view stay as they are.
void C_RJCommandReactions::NetState(bool online)
{
    // Going offline replaces even a busy icon; the test for running work below applies only to
    // coming back online.
    if (!online) {
        SetTray(C_RJSystray::STATE_OFFLINE);
        ShowOfflinePage();
        return;
    }
    const C_RJSystray* tray = m_gui->GetTray();
    // Without a tray icon the state counts as idle, so the news page is still opened.
    const int state = tray ? tray->GetState() : C_RJSystray::STATE_IDLE;
    if (state == C_RJSystray::STATE_WORKING || state == C_RJSystray::STATE_MANUAL_BACKUP)
        return;
    SetTray(C_RJSystray::STATE_IDLE);
    ShowNewsPage();
}

// What an outage showed goes: the offline icon, and the outage page for the
// news (or nothing, as before any news came). A busy icon stays.
void C_RJCommandReactions::ServiceAnswered()
{
    const C_RJSystray* tray = m_gui->GetTray();
    if (tray && tray->GetState() == C_RJSystray::STATE_OFFLINE)
        SetTray(C_RJSystray::STATE_IDLE);
    C_Panel_Content_PanHome_QUELTA* home = GetHomePage();
    C_RJWebView* view = home ? home->HtmlPan()->Browser() : nullptr;
    // Only the outage page is replaced; whatever else the view shows is left alone.
    if (!view || !view->IsShowing(OfflinePage()))
        return;
    if (!ShowNewsPage())
        view->clear();
}

// False when there is no news file, with the view left untouched. ServiceAnswered relies on this
// to know that it must clear the outage page itself.
bool C_RJCommandReactions::ShowNewsPage()
{
    const QString news = C_RJWebView::NewsFolder() + QStringLiteral("index.html");
    if (!QFileInfo::exists(news))
        return false;
    Navigate(news);
    return true;
}

void C_RJCommandReactions::ShowOfflinePage()
{
    const QString page = OfflinePage();
    // When the file is missing, the view keeps its present page and only the icon tells of the
    // outage.
    if (QFileInfo::exists(page))
        Navigate(page);
}

// Does nothing while there is no home page; the path is not kept for later.
void C_RJCommandReactions::Navigate(const QString& path)
{
    if (C_Panel_Content_PanHome_QUELTA* home = GetHomePage())
        home->HtmlPan()->Browser()->Navigate(path);
}

// The tray icon is optional, so callers can set a state without testing for one.
void C_RJCommandReactions::SetTray(int state)
{
    if (C_RJSystray* tray = m_gui->GetTray())
        tray->SetState(state);
}

// Called for CMD_PREVIEW_DONE as well as for the failure status 29, so the restore tree can be
// used again whichever way the preview ends.
void C_RJCommandReactions::PreviewEnded()
{
    SetTray(C_RJSystray::STATE_IDLE);
    m_gui->setCursor(Qt::ArrowCursor);
    if (auto* page = dynamic_cast<C_Panel_Content_PanRestore*>(m_gui->GetPanel(PANEL_RESTORE)))
        page->TreePan()->Tree()->setEnabled(true);
}

void C_RJCommandReactions::SetTrayTip(const QString& tip)
{
    if (C_RJSystray* tray = m_gui->GetTray())
        tray->setToolTip(tip);
}

// The start button is disabled from the user's click until the backup ends.
bool C_RJCommandReactions::IsManualBackupRequested() const
{
    const C_Panel_Content_PanHome_QUELTA* home = GetHomePage();
    // Without a home page there is no request, and TellServiceStateOnce then opens no box.
    return home && !home->MenuPan()->ManualBackupPan()->StartButton()->isEnabled();
}
