#pragma once

#include "data/Data.h"

#include <memory>

class StringFile;

// The mail records a scanner found, one line each in a temporary string list:
// code|folder|message id|date|subject|sender|0/1|size|field 8[|estimated size]|identity|mark[|seen files]
// with field 8 the folder id for codes 5 to 7 and the mailbox for 8 and 9, the
// estimated size for 9 only, the identity of the file the save reads, the
// message's mark, and then the other files it reads, each as its path and
// identity (Eudora).
// Inside a field '%' is written "%25" and '|' "%7C".
class C_RJDataMailContainer : public I_RJDataContainer {
public:
    C_RJDataMailContainer();
    // Over lines written earlier (a reopened list), owned.
    explicit C_RJDataMailContainer(std::unique_ptr<StringFile> lines);
    ~C_RJDataMailContainer() override;

    // The item of line `index` (scanned mail, so compressible); null past the
    // count, for a line of fewer than 8 fields (logged) or another code.
    std::unique_ptr<I_RJData> Get(quint32 index) override;
    // False for a record that is not mail or whose code is not 5 to 9.
    bool Add(const I_RJDataInfo* record) override;
    quint32 GetCount() override;
    bool Merge(I_RJDataContainer*) override { return false; }

private:
    std::unique_ptr<StringFile> m_lines;
};
