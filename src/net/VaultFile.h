#pragma once

#include "data/StringFile.h"

#include <QStringList>

// A downloaded vault listing indexed in place: its first 4 bytes belong to no
// entry; then each line is an entry with its line end (a line longer than
// 16383 bytes gives several). An entry's text ends at its first zero byte,
// which shifts no later entry. A listing that cannot be indexed (too large,
// unreadable) is logged and reads as an empty list.
//
// The sort orders the '|'-separated fields (all lower-cased first without
// case): field 0, the special-folder category of field 1, the rest of field 1,
// field 2, field 4, each by UTF-16 code units. Entries of 4 fields or fewer go
// last, in their order.
class C_RJVaultFile : public StringFile {
public:
    explicit C_RJVaultFile(const QString& listingPath);
    ~C_RJVaultFile() override = default;

    static constexpr int kPieceBytes = 16383;
    static constexpr int kSkippedBytes = 4;

protected:
    void SortRange(quint32 first, quint32 last, bool caseSensitive) override;

private:
    bool Index(const QString& path, QString& reason);
    // The sort key fields of an entry into `fields`; false for a short entry.
    bool SortFields(Slot slot, int which, bool caseSensitive, QStringList& fields);

    // Scratch field lists of the two entries being compared.
    QStringList m_left, m_right;
};
