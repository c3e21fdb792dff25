#pragma once

#include "base/Command.h"
#include "core/Action.h"
#include "core/ActionRestore.h"
#include "core/RestoreLanes.h"
#include "net/BackNet.h"

#include <QMutex>

#include <deque>
#include <memory>

class C_RJDataLVFormat;

// CMD_RESTORE_LIST: restores every entry of the chosen list (listing lines written by
// the restore page) into its own place or under a target folder, writes the
// run's journal and reports progress.
class C_RJActionRestoreList : public C_RJAction {
public:
    C_RJActionRestoreList();
    I_RJAction* Clone() override { return new C_RJActionRestoreList; }
    void Cancel(qint32 code) override;
    // The worker's progress; null sends the current item and percentage again.
    void CommandReceive(I_RJCommand* command) override;

    // 0 all restored, 1 with errors, 2 cancelled, 3 the service did not start it.
    int restore_execute(QString target, bool replace, const QString& list);

protected:
    int Action() override;

private:
    void SendCurrentFile(const QString& name, quint32 number, quint32 count, quint64 before, quint64 size,
                         quint64 total);
    // Reads entries into `ahead` up to index `least`, and on up to `most`
    // while their items stay small; those that can go to the lanes are
    // handed to them.
    void ReadAhead(C_RJDataLVFormat& entries, quint32& read, quint32 least, quint32 most,
                   std::deque<std::unique_ptr<S_RJRestoreEntry>>& ahead, bool lanes);
    // The entry's first try, by its lane or here.
    QString FirstTry(S_RJRestoreEntry& entry, const QString& target, bool replace);
    // The second and third tries when the first failed on the network; a
    // late success is followed by a pause.
    QString RetryAfter(QString path, S_RJRestoreEntry& entry, const QString& target, bool replace);
    // Shows what a lane's fetch would have shown, at the entry's turn.
    void Show(const std::vector<S_RJPrepareEvent>& shown);

    quint64 m_itemsRestored = 0;
    quint64 m_bytesRestored = 0;
    QMutex m_commandsMutex;   // the refresh comes from the main thread
    C_RJCommand m_current;    // the last CMD_CURRENT_FILE
    C_RJCommand m_progress;   // the last CMD_PROGRESS
    C_RJActionRestore m_worker;
    C_RJRestoreLanes m_lanes;
    C_RJBackNet m_net;
};
