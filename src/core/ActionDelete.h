#pragma once

#include "core/Action.h"
#include "net/BackNet.h"

#include <QStringList>

class C_RJDataLVFormat;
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
    // One stored name a line, in Latin-1; the listing keys of the names written.
    QStringList WriteJob(QIODevice& job, StringFile& list, C_RJDataLVFormat& entries);
    // True once the service took the job.
    bool SendJob(const QString& job);
    // The run ends without the service having the job: the GUI is told.
    void TellNotSent();

    C_RJBackNet m_net;
};
