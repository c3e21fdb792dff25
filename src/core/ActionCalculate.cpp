/*
 * Scans the files and then the mails of one selection and turns the scanners' reports into running
 * totals for the GUI. CommandReceive overwrites the latest figures of the kind reported and
 * SendTotals passes them on. Action sends the closing totals once both scans have returned.
 */
#include "core/ActionCalculate.h"

#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "core/GuiSend.h"
#include "data/Tool.h"

void C_RJActionCalculate::Cancel(qint32 code)
{
    C_RJAction::Cancel(code);
    m_scanners.Cancel();
}

void C_RJActionCalculate::CommandReceive(I_RJCommand* command)
{
    quint64 bytes = 0;
    quint32 count = 0;
    // The values are read into locals first, so a malformed command leaves the totals as they
    // were.
    if (!command || command->GetCount() != 2 || !command->GetUInt64(0, bytes) || !command->GetUInt32(1, count))
        return;
    if (command->GetId() == CMD_PROGRESS_SCAN) {
        m_fileBytes = bytes;
        m_fileCount = count;
    } else if (command->GetId() == CMD_PROGRESS_MAILCOUNT) {
        m_mailBytes = bytes;
        m_mailCount = count;
    } else {
        return;
    }
    SendTotals(false);
}

void C_RJActionCalculate::SendTotals(bool final)
{
    m_totals.Init(CMD_SCAN_PROGRESS);
    // Bytes go out as one sum while the counts stay apart: 3000 of files and 500 of mails give
    // 3500.
    m_totals.AddUInt64(m_fileBytes + m_mailBytes);
    m_totals.AddUInt32(m_fileCount);
    m_totals.AddUInt32(m_mailCount);
    if (final)
        m_totals.SetAnswer(0);
    SendCommandToGui(m_totals);
}

int C_RJActionCalculate::Action()
{
    const I_RJCommand* start = GetStartCommand();
    QString selection;
    if (!start || start->GetCount() != 1 || !start->GetQString(0, selection))
        return 0;
    I_RJAppCenter& center = *GetAppCenter();
    m_scanners.Init(selection, center.GetUserDataPath() + QStringLiteral("filtre.txt"),
                    center.GetConfig()->Get(QStringLiteral("allowed_drive")));
    m_scanners.ScanFiles(true);
    m_scanners.ScanMail(true);
    SendTotals(true);
    return 0;
}
