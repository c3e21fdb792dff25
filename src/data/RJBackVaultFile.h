#pragma once

#include "data/StringFile.h"

// The service's listing ("listvault"), indexed in place as a kept string list:
// one entry per line (line end kept, every '\' turned into '/'; a line longer
// than 16383 bytes gives several entries). The sort orders the '|'-separated
// fields: 0, 1, 2, then for file lines field 9 descending and field 4, for mail
// lines fields 4, 5, 3, 6 and 13 (the version, which carries the message's
// mark; none sorts first); lines of fewer than 10 fields go last, in their
// order. The close keeps the listing and its ".idx" unless the owner set the
// delete-at-close flag.
class RJBackVaultFile : public StringFile {
public:
    explicit RJBackVaultFile(const QString& path, bool deleteAtClose = false);
    ~RJBackVaultFile() override = default;

    static constexpr int kPieceBytes = 16383;

    // Whether the listing was indexed in full; otherwise the list is empty and
    // IndexError() is the system's error number (0 when there was none).
    bool Indexed() const { return m_indexed; }
    int IndexError() const { return m_indexError; }

protected:
    void SortRange(quint32 first, quint32 last, bool caseSensitive) override;

private:
    bool Index(const QString& path, QString& reason);

    bool m_indexed = false;
    int m_indexError = 0;
};

// Orders two listing lines (UTF-8 bytes) as the listing's sort does; <0, 0, >0.
// Exposed for the outside checks and the benchmark.
int CompareListingLines(const char* a, int na, const char* b, int nb, bool caseSensitive);
