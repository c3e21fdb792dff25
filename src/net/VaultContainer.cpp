/*
 * Presents a vault listing as a container of file items. Records live as text in the owned list:
 * reading parses an entry into a new item, and writing turns a record back into text and appends
 * it. Merging walks the other container item by item, sends its files through the same write path
 * and sorts once at the end.
 */
#include "net/VaultContainer.h"

#include "base/Log.h"
#include "data/DataFile.h"
#include "data/StringFile.h"

C_RJDataVaultContainer::C_RJDataVaultContainer(std::unique_ptr<StringFile> list)
    : m_list(std::move(list))
{
}

C_RJDataVaultContainer::~C_RJDataVaultContainer() = default;

std::unique_ptr<I_RJData> C_RJDataVaultContainer::Get(quint32 index)
{
    if (!m_list || index >= m_list->GetCount())
        return nullptr;
    auto record = std::make_unique<C_RJDataFileInfo>();
    if (!record->FromString(m_list->Get(index)))
        return nullptr;
    return std::make_unique<C_RJDataFile>(std::move(record));
}

quint32 C_RJDataVaultContainer::GetCount()
{
    return m_list ? m_list->GetCount() : 0;
}

bool C_RJDataVaultContainer::Write(const I_RJDataInfo* record)
{
    if (!record) {
        LogText(1, QStringLiteral("-Error-C_RJDataVaultContainer::Write() -> Param NULL"));
        return false;
    }
    // The type tag is tested before the cast, so a record with another tag is refused whatever its
    // class.
    const auto* file = record->GetType() == kRecordFile ? dynamic_cast<const C_RJDataFileInfo*>(record) : nullptr;
    if (!file) {
        LogText(1, QStringLiteral("-Error-C_RJDataVaultContainer::Write() -> Invalid type"));
        return false;
    }
    if (!m_list)
        return false;
    m_list->AddFlush(file->ToString());
    return true;
}

bool C_RJDataVaultContainer::Merge(I_RJDataContainer* other)
{
    if (!other)
        return false;
    bool written = true;
    for (quint32 i = 0; i < other->GetCount(); ++i) {
        const std::unique_ptr<I_RJData> item = other->Get(i);
        if (!item) {
            LogText(1, QStringLiteral("-Error-C_RJDataVaultContainer::Merge -> index out of range"));
            return false;
        }
        if (item->GetType() != kDataFile)
            continue;
        const auto* file = dynamic_cast<const C_RJDataFile*>(item.get());
        // The write stands left of && so that it still runs after an earlier failure. A failed
        // cast passes null, which Write() logs and refuses.
        written = Write(file ? &file->Info() : nullptr) && written;
    }
    if (m_list)
        m_list->Sort(true);
    return written;
}
