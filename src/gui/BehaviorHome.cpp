/*
 * Starts and cancels the manual backup by sending CMD_BACKUP to the core. A start goes from
 * ManualBackupClick to SendManualBackup, directly or through a timer when a size calculation had
 * to be stopped. A cancellation takes its code from the phase, read off the footer's status line,
 * and from the user's answer when one is asked for; SendCancel then sends it. Init must have
 * succeeded first, since the code that uses Pane() afterwards does not test it for null.
 */
#include "gui/BehaviorHome.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/Log.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/BehaviorSave.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/StateManager.h"
#include "gui/Systray.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeManualBackup.h"
#include "gui/pages/PanHomeMenu.h"

#include <QCheckBox>
#include <QTimer>

#include <optional>

namespace {

// Positions in the question box's button list: "Oui" comes first, "Non" second.
constexpr int kAnswerYes = 0;
constexpr int kAnswerNo = 1;
// Cancel codes: what was already sent is dropped or kept.
constexpr quint8 kDropSent = 0;
constexpr quint8 kKeepSent = 1;

// The backup types a cancellation covers: manual, scheduled and catch-up.
const char* const kBackupTypes[] = {"20", "10", "23"};
// CMD_RUNNING's code for a backup that has ended.
constexpr quint32 kBackupEnded = 16;

C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* Pane()
{
    C_Panel_Content_PanHome_QUELTA* home = GetHomePage();
    return home ? home->MenuPan()->ManualBackupPan() : nullptr;
}

bool SwitchOffTicked()
{
    return Pane()->SwitchOffBox()->checkState() == Qt::Checked;
}

} // namespace

bool C_RJBehavior_Home::Init()
{
    C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* pane = Pane();
    if (!pane)
        return false;
    const bool start = bool(
        connect(pane->StartButton(), &QPushButton::clicked, this, &C_RJBehavior_Home::ManualBackupClick));
    const bool stop = bool(
        connect(pane->StopButton(), &QPushButton::clicked, this, &C_RJBehavior_Home::ManualBackupCancelClick));
    return start && stop;
}

void C_RJBehavior_Home::ManualBackupClick()
{
    LogText(2, QStringLiteral(" C_RJBehavior_Home::ManualBackupClick()"));
    C_RJBackGUI* gui = GetBackGUI();
    const int tray = gui->GetTray() ? gui->GetTray()->GetState() : 0;
    if (tray == C_RJSystray::STATE_EMPTY_SELECTION) {
        Behavior()->PopupOk(RJT::tr("Votre selection de sauvegarde est vide."));
        return;
    }
    gui->GetStateManager()->SetState(C_RJStateManager::STATE_MANUAL_BACKUP, true);
    // The core needs time to drop a stopped calculation before the backup;
    // the GUI keeps handling events meanwhile.
    if (StopRunningCalculation(Behavior()))
        QTimer::singleShot(m_afterCalculationStopMs, this, &C_RJBehavior_Home::SendManualBackup);
    else
        SendManualBackup();
}

// The box is read when the command goes out, so a tick changed during the pause still counts.
void C_RJBehavior_Home::SendManualBackup()
{
    C_RJCommand command(CMD_BACKUP);
    command.AddQString(QStringLiteral("20"));
    command.AddBool(SwitchOffTicked());
    Behavior()->Send(&command);
}

void C_RJBehavior_Home::ManualBackupCancelClick()
{
    LogText(2, QStringLiteral("C_RJBehavior_Home::ManualBackupCancelClick()"));
    C_RJButton* stop = Pane()->StopButton();
    // Disabled while the question is open, so that a second click cannot ask it again.
    stop->setEnabled(false);

    // The backup may end while the question is open: the box then closes
    // unanswered and the end shows as usual.
    std::optional<quint8> code;
    std::optional<int> answer;
    // The phase is read once, so the code fits the question that was asked even if the transfer
    // begins meanwhile.
    if (IsPreparing()) {
        answer = Behavior()->AskDuringRun(
            "Question", {{QT_TRANSLATE_NOOP("RJT", "Oui"), 40}, {QT_TRANSLATE_NOOP("RJT", "Non"), 40}},
            RJT::tr("Voulez vous annuler la sauvegarde ?"), C_RJBehavior::RunningEnds(kBackupEnded));
        if (answer == kAnswerYes)
            code = kDropSent;
    } else {
        answer = Behavior()->AskDuringRun("Question",
                                          {{QT_TRANSLATE_NOOP("RJT", "Oui"), 40},
                                           {QT_TRANSLATE_NOOP("RJT", "Non"), 40},
                                           {QT_TRANSLATE_NOOP("RJT", "Annuler"), 60}},
                                          RJT::tr("Voulez vous conserver les fichiers deja transferes ?"),
                                          C_RJBehavior::RunningEnds(kBackupEnded));
        // "Oui" has opposite effects in the two questions: while preparing it gives 0 (drop), here
        // it gives 1 (keep), and "Non" gives 0. "Annuler", at position 2, leaves code empty, so
        // nothing is sent.
        if (answer == kAnswerYes)
            code = kKeepSent;
        else if (answer == kAnswerNo)
            code = kDropSent;
    }

    if (code)
        SendCancel(*code);
    else if (answer == I_RJMessageBox::CLOSED)
        LogText(2, QStringLiteral("C_RJBehavior_Home::ManualBackupCancelClick() > the backup had already ended: "
                                  "everything it sent is kept"));
    stop->setEnabled(true);
}

void C_RJBehavior_Home::CancelWithoutAsking()
{
    LogText(2, QStringLiteral("C_RJBehavior_Home::CancelWithoutAsking()"));
    SendCancel(IsPreparing() ? kDropSent : kKeepSent);
}

// The status line is empty once the transfer has begun.
bool C_RJBehavior_Home::IsPreparing() const
{
    C_RJBackLook* look = GetBackGUI()->GetLook();
    // Flushed before the label is read, because its text decides which question is asked and which
    // code is sent.
    look->FlushFooter();
    return !look->MainPanel()->Footer()->StatusLine1()->text().isEmpty();
}

void C_RJBehavior_Home::SendCancel(quint8 code)
{
    // Each type gets its own command, whichever backup is running. With code 1, the first carries
    // "20", the box's value and answer 1; the others carry "10" or "23" and answer 1. The test
    // below compares pointers, which works because type is copied from this same array.
    for (const char* type : kBackupTypes) {
        C_RJCommand command(CMD_BACKUP);
        command.AddQString(QLatin1String(type));
        // The manual backup was started with the box's value.
        if (type == kBackupTypes[0])
            command.AddBool(SwitchOffTicked());
        command.SetAnswer(code);
        Behavior()->Send(&command);
    }
}
