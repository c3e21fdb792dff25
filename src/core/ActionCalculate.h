#pragma once

#include "base/Command.h"
#include "core/Action.h"
#include "core/ScannerSlots.h"

// CMD_CALCULATE: counts what a selection holds (bytes and number of files and
// of mails) without sending anything. The running totals go to the GUI as
// CMD_SCAN_PROGRESS; the last one carries the answer flag. Each kind's totals are
// the latest its scanners reported: a second mail client's replace the first's.
class C_RJActionCalculate : public C_RJAction {
public:
    I_RJAction* Clone() override { return new C_RJActionCalculate; }
    void Cancel(qint32 code) override;
    // Totals from the scanners: CMD_PROGRESS_SCAN for files, CMD_PROGRESS_MAILCOUNT
    // for mails (UInt64 bytes, UInt32 count).
    void CommandReceive(I_RJCommand* command) override;

protected:
    int Action() override;

private:
    // The final totals carry the answer flag (code 0).
    void SendTotals(bool final);

    C_RJScannerSlots m_scanners{this};
    quint64 m_fileBytes = 0;
    quint64 m_mailBytes = 0;
    quint32 m_fileCount = 0;
    quint32 m_mailCount = 0;
    C_RJCommand m_totals;
};
