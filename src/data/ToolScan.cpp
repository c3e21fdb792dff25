/*
 * Gives the scanners a cancel flag under a mutex, a counting mode and one shared progress command,
 * which StartProgress resets, so each report must be sent before the next is started.
 */
#include "data/ToolScan.h"

#include "base/CommandReceive.h"
#include "data/Data.h"

// Defined here because the unique_ptr member needs the complete I_RJDataContainer, which the
// header only declares.
C_RJToolScan::C_RJToolScan() = default;
C_RJToolScan::~C_RJToolScan() = default;

void C_RJToolScan::Cancel(int32_t)
{
    QMutexLocker lock(&m_cancelMutex);
    m_cancel = true;
}

void C_RJToolScan::ResetCancel()
{
    QMutexLocker lock(&m_cancelMutex);
    m_cancel = false;
}

bool C_RJToolScan::IsCancelled() const
{
    QMutexLocker lock(&m_cancelMutex);
    return m_cancel;
}

void C_RJToolScan::ScanWithProgress()
{
    m_counting = true;
    Scan();
}

I_RJCommand& C_RJToolScan::StartProgress(quint32 id)
{
    m_progress.Init(id);
    return m_progress;
}

void C_RJToolScan::SendProgress()
{
    if (m_receiver)
        m_receiver->CommandReceive(&m_progress);
}

void C_RJToolScan::SendTotals(quint32 id)
{
    if (!m_receiver)
        return;
    I_RJCommand& command = StartProgress(id);
    command.AddUInt64(m_total);
    command.AddUInt32(m_count);
    SendProgress();
}
