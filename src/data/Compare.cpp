/*
 * Finds the local items that the remote listing lacks or holds in another state. Run takes each
 * local item, points m_current at it and lets Search place it in the listing, which must be sorted
 * in the order that the items' Compare uses. A finding is kept as indexes and a flag, not as an
 * item, so the local containers must keep their order while results are read. Cancel is looked at
 * before each item, and findings made until then stay.
 */
#include "data/Compare.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/StringFile.h"

C_RJDataResultInfo::C_RJDataResultInfo(qint32 containerIndex, quint32 itemIndex, bool isChanged)
    : container(QString::number(containerIndex)), item(QString::number(itemIndex)),
      changed(isChanged ? QStringLiteral("1") : QStringLiteral("0"))
{
}

QString C_RJDataResultInfo::ToString() const
{
    return container + QLatin1Char('|') + item + QLatin1Char('|') + changed;
}

// ---------------------------------------------------------------------------

C_RJDataResultContainer::C_RJDataResultContainer(std::vector<I_RJDataContainer*> locals)
    : m_results(new StringFile(true)), m_locals(std::move(locals))
{
}

C_RJDataResultContainer::~C_RJDataResultContainer() = default;

std::unique_ptr<I_RJData> C_RJDataResultContainer::Get(quint32 index)
{
    if (index >= GetCount())
        return nullptr;
    const QStringList f = SplitEscaped(m_results->Get(index), QLatin1Char('|'));
    if (f.size() <= 2)
        return nullptr;
    const qint64 c = StringToInt64(f[0]);
    if (c < 0 || quint64(c) >= m_locals.size() || !m_locals[size_t(c)])
        return nullptr;
    std::unique_ptr<I_RJData> item = m_locals[size_t(c)]->Get(quint32(StringToInt64(f[1])));
    // The rebuilt item knows nothing of the compare, so the kept flag is put back on it.
    if (item)
        item->SetChanged(StringToBool(f[2]));
    return item;
}

bool C_RJDataResultContainer::Add(const I_RJDataInfo* record)
{
    const auto* result = record && record->GetType() == kRecordResult
                             ? dynamic_cast<const C_RJDataResultInfo*>(record) : nullptr;
    if (!result)
        return false;
    m_results->Add(result->ToString());
    return true;
}

quint32 C_RJDataResultContainer::GetCount()
{
    return m_results->GetCount();
}

// ---------------------------------------------------------------------------

C_RJCompare::C_RJCompare(std::vector<I_RJDataContainer*> locals, I_RJDataContainer* remote)
    : m_locals(locals), m_results(new C_RJDataResultContainer(std::move(locals))), m_remote(remote)
{
    LogText(2, QStringLiteral("C_RJCompare::C_RJCompare()"));
}

C_RJCompare::~C_RJCompare() = default;

void C_RJCompare::Cancel(int32_t)
{
    QMutexLocker lock(&m_mutex);
    m_cancel = true;
}

void C_RJCompare::ResetCancel()
{
    QMutexLocker lock(&m_mutex);
    m_cancel = false;
}

bool C_RJCompare::Cancelled()
{
    QMutexLocker lock(&m_mutex);
    return m_cancel;
}

void C_RJCompare::Run()
{
    const quint32 n = m_remote ? m_remote->GetCount() : 0;
    for (size_t c = 0; c < m_locals.size(); ++c) {
        I_RJDataContainer* local = m_locals[c];
        if (!local)
            continue;
        for (quint32 i = 0; i < local->GetCount(); ++i) {
            if (Cancelled())
                return;
            std::unique_ptr<I_RJData> item = local->Get(i);
            if (!item)
                continue;
            m_current = item.get();
            // The test of n keeps n - 1 from wrapping to the largest index; with no listing each
            // item counts as new.
            int r = n != 0 ? Search(0, n - 1, i) : -5;
            m_current = nullptr;
            // Only an unchanged item needs this look, since new and changed ones are kept anyway.
            if (r == 0 && m_resend && !m_resend->isEmpty() && m_resend->contains(item->Describe(nullptr)))
                r = 5;
            if (r == -5 || r == 5) {
                m_total += quint64(item->GetSize());
                ++m_count;
                const C_RJDataResultInfo found(qint32(c), i, r == 5);
                m_results->Add(&found);
            }
        }
    }
}

int C_RJCompare::Search(quint32 first, quint32 last, quint32 localIndex)
{
    if (first > last)
        return -5;
    // Added in 64 bits, as the sum of two large indexes could wrap in 32.
    const quint32 mid = quint32((quint64(first) + last) / 2);
    int r;
    {
        // The block frees the remote item before the search goes deeper, so one at most is held.
        std::unique_ptr<I_RJData> remote = m_remote->Get(mid);
        r = m_current->Compare(remote.get());
    }
    switch (r) {
    case 0:
    case 5:
        return r;
    case 1:
        return Search(mid + 1, last, localIndex);
    case -1:
        // At index 0 nothing lies before, and mid - 1 would wrap. Elsewhere an empty half ends at
        // the first > last test: in 3..4, mid is 3 and the left half becomes 3..2.
        return mid == 0 ? -5 : Search(first, mid - 1, localIndex);
    case -5: {
        // The entry makes no item: look on both sides of it.
        const int left = mid == 0 ? -5 : Search(first, mid - 1, localIndex);
        // Without a key there is no telling which half to drop. In 0..4 with no item at 2, both
        // 0..1 and 3..4 are searched, and the right answer counts only when the left is -5.
        const int right = Search(mid + 1, last, localIndex);
        return left != -5 ? left : right;
    }
    default:
        return -5;
    }
}
