#pragma once

#include "core/Action.h"
#include "net/BackNet.h"

#include <QSet>
#include <QStringList>

#include <optional>

class C_RJDataLVFormat;
class QIODevice;
class StringFile;

// CMD_DELETE: sends the service a deletion job for the entries of the chosen
// list (listing lines written by the deletion page) and a journal of it. The
// list is deleted once the run has read it. When the job's reply is lost, a
// fresh listing tells what the service deleted.
class C_RJActionDelete : public C_RJAction {
public:
    I_RJAction* Clone() override { return new C_RJActionDelete; }
    void delete_list(const QString& path);

protected:
    int Action() override;

private:
    // What became of the job.
    enum class E_Sent { Taken, Refused, ReplyLost };
    // One stored name a line, in Latin-1; the listing keys and the names written.
    void WriteJob(QIODevice& job, StringFile& list, C_RJDataLVFormat& entries, QStringList& keys,
                  QStringList& names);
    E_Sent SendJob(const QString& job);
    // Which of the names a fresh listing still holds; nothing when it could not be read.
    std::optional<QSet<QString>> StillStored(const QStringList& names);
    // The run ends without the service having the job: the GUI is told.
    void TellNotSent();

    C_RJBackNet m_net;
};
