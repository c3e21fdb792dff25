#pragma once

#include "data/Data.h"

#include <memory>

class StringFile;

// The items of a vault listing: each entry's text form read back as a file
// item. The container owns the list.
class C_RJDataVaultContainer : public I_RJDataContainer {
public:
    explicit C_RJDataVaultContainer(std::unique_ptr<StringFile> list);
    ~C_RJDataVaultContainer() override;

    // Null past the count and for an entry that is no file record.
    std::unique_ptr<I_RJData> Get(quint32 index) override;
    bool Add(const I_RJDataInfo* record) override { return Write(record); }
    quint32 GetCount() override;
    // Appends the file items of `other` (others are skipped), then sorts.
    // False when an item is missing or a write fails.
    bool Merge(I_RJDataContainer* other) override;

    // Appends a file record in its text form; false for anything else.
    bool Write(const I_RJDataInfo* record);

private:
    std::unique_ptr<StringFile> m_list;
};
