#pragma once

#include "gui/PageController.h"

// The home page's controller: the manual backup and its cancellation, from
// the manual-backup box's buttons or the notification-area menu.
class C_RJBehavior_Home : public C_RJPageController {
    Q_OBJECT
public:
    using C_RJPageController::C_RJPageController;

    // Connects the start and stop buttons.
    bool Init() override;

public slots:
    // Refuses an empty selection and the offline state with a box; otherwise
    // marks the request and asks the core for a manual backup, after a pause
    // when a size calculation had to be stopped first.
    void ManualBackupClick();
    // Asks whether to cancel (while the backup prepares) or whether to keep
    // what was sent (once the transfer began), then asks the core to cancel
    // the manual, scheduled and catch-up backups. An abandoned question, or
    // one refused because another box is open, sends nothing.
    void ManualBackupCancelClick();

public:
    // The stop as the program's end asks for it: no box, the answer "Oui" to
    // the question the stop button would ask (cancel while the backup
    // prepares, keep what was sent once the transfer began).
    void CancelWithoutAsking();

    static constexpr int AFTER_CALCULATION_STOP_MS = 5000;
    // Test seam: the pause between a calculation's stop and the backup.
    void SetAfterCalculationStopForTests(int ms) { m_afterCalculationStopMs = ms; }

private:
    void SendManualBackup();
    bool IsPreparing() const;
    // Asks the core to cancel the manual, scheduled and catch-up backups,
    // dropping (0) or keeping (1) what was sent.
    void SendCancel(quint8 code);

    int m_afterCalculationStopMs = AFTER_CALCULATION_STOP_MS;
};
