#pragma once

#include "base/Command.h"
#include "data/Tool.h"

#include <QMutex>
#include <QStringList>

#include <memory>

class I_RJDataContainer;

// Base of the scanners (files, and each mail client's items): walks a
// selection into a container of items, counting their number and total size.
// In counting mode the items are only counted. One progress command is reused
// for every report.
class C_RJToolScan : public I_RJTool {
public:
    C_RJToolScan();
    void SetReceiver(I_RJCommandReceive* receiver) override { m_receiver = receiver; }
    void Cancel(int32_t code) override;
    void ResetCancel() override;
    ~C_RJToolScan() override;
    // The subclass's walk.
    virtual void Scan() = 0;

    // Scan in counting mode.
    void ScanWithProgress();
    bool IsCancelled() const;

    I_RJDataContainer* GetContainer() const { return m_container.get(); }
    quint64 GetTotal() const { return m_total; }
    quint32 GetCount() const { return m_count; }
    bool IsCounting() const { return m_counting; }
    // Journal keys of selected entries the scan had to leave out: the backup
    // writes each as a failed item.
    virtual QStringList GetSkippedKeys() const { return {}; }
    // Journal keys of selected entries that no longer exist: the backup names
    // each as left out, without failing the run for it.
    virtual QStringList GetGoneKeys() const { return {}; }

protected:
    // The progress command, emptied and given the id; fill it, then SendProgress.
    I_RJCommand& StartProgress(quint32 id);
    void SendProgress();
    // id with the total (UInt64) and the count (UInt32).
    void SendTotals(quint32 id);
    bool HasReceiver() const { return m_receiver != nullptr; }

    std::unique_ptr<I_RJDataContainer> m_container;   // created by the subclass
    quint64 m_total = 0;
    quint32 m_count = 0;

private:
    I_RJCommandReceive* m_receiver = nullptr;
    mutable QMutex m_cancelMutex;
    bool m_cancel = false;
    bool m_counting = false;
    C_RJCommand m_progress;
};
