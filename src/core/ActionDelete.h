#pragma once

#include "core/Action.h"
#include "net/BackNet.h"

class C_RJDataLVFormat;
class C_RJJournal;
class QIODevice;
class StringFile;

// CMD_DELETE: sends the service a deletion job for the entries of the chosen
// list (listing lines written by the deletion page) and a journal of it. The
// list is deleted once the run has read it.
class C_RJActionDelete : public C_RJAction {
public:
    I_RJAction* Clone() override { return new C_RJActionDelete; }
    void delete_list(const QString& path);

protected:
    int Action() override;

private:
    // One stored name a line, in Latin-1; the journal gets a "4|" line per name.
    void WriteJob(QIODevice& job, StringFile& list, C_RJDataLVFormat& entries, C_RJJournal& journal);
    void SendJob(const QString& job);

    C_RJBackNet m_net;
};
