#pragma once

#include "data/Data.h"
#include "data/Tool.h"

#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class StringFile;

// A kept item of a compare: its container, its index there, and whether it
// was changed (listed with another date) rather than new.
class C_RJDataResultInfo : public I_RJDataInfo {
public:
    C_RJDataResultInfo(qint32 container, quint32 item, bool changed);
    int GetType() const override { return kRecordResult; }
    QString ToString() const;   // "container|item|changed"

    QString container;
    QString item;
    QString changed;  // "1" or "0"
};

// The compare's findings: one entry "container|item|changed" per kept item;
// Get asks the local container again for the item. The local containers must
// outlive it.
class C_RJDataResultContainer : public I_RJDataContainer {
public:
    explicit C_RJDataResultContainer(std::vector<I_RJDataContainer*> locals);
    ~C_RJDataResultContainer() override;

    std::unique_ptr<I_RJData> Get(quint32 index) override;
    bool Add(const I_RJDataInfo* record) override;
    quint32 GetCount() override;
    bool Merge(I_RJDataContainer*) override { return false; }

private:
    std::unique_ptr<StringFile> m_results;
    std::vector<I_RJDataContainer*> m_locals;
};

// Picks the local items that are new or changed against the listing sorted
// case-sensitively, by a binary search per item. Sends no progress.
class C_RJCompare : public I_RJTool {
public:
    // Containers not owned; remote may be null (every item is then new).
    C_RJCompare(std::vector<I_RJDataContainer*> locals, I_RJDataContainer* remote);
    ~C_RJCompare() override;

    void SetReceiver(I_RJCommandReceive* receiver) override { m_receiver = receiver; }
    void Cancel(int32_t code) override;
    void ResetCancel() override;

    // Items of these listing keys count as changed even when their date and
    // size match the listing's (not owned; null: none).
    void SetResend(const QSet<QString>* keys) { m_resend = keys; }
    void Run();

    quint64 GetTotal() const { return m_total; }
    quint32 GetCount() const { return m_count; }
    C_RJDataResultContainer* GetResults() { return m_results.get(); }

protected:
    // The listed answer for the current item among remote entries first..last:
    // 0 unchanged, 5 changed, -5 not listed.
    virtual int Search(quint32 first, quint32 last, quint32 localIndex);

private:
    bool Cancelled();

    quint64 m_total = 0;
    quint32 m_count = 0;
    std::vector<I_RJDataContainer*> m_locals;
    std::unique_ptr<C_RJDataResultContainer> m_results;
    QMutex m_mutex;
    I_RJCommandReceive* m_receiver = nullptr;
    bool m_cancel = false;
    I_RJDataContainer* m_remote;
    I_RJData* m_current = nullptr;
    const QSet<QString>* m_resend = nullptr;
};
