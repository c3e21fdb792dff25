/*
 * Finds a folder's kept list in a map shared by all callers, or has the caller's writer make it,
 * and lets the caller's reader answer from it. The map serves one run and is emptied when the run
 * number changes. The mutex is held during both callbacks, so neither may call Read again.
 */
#include "mail/HeldMessages.h"

#include "data/RestoreRun.h"
#include "data/StringFile.h"
#include "mail/MailScan.h"

#include <QHash>
#include <QMutex>

namespace {

QMutex g_mutex;
quint64 g_run = 0;               // the run the kept lists belong to
QHash<QString, QString> g_lists; // key -> kept list

} // namespace

bool C_RJHeldMessages::Read(const QString& key, const QString& base, const Writer& write, const Reader& read)
{
    const QMutexLocker lock(&g_mutex);
    const quint64 run = C_RJRestoreRun::Current();
    if (run != g_run) {
        g_lists.clear(); // the ended run removed its files
        g_run = run;
    }
    const auto kept = g_lists.constFind(key);
    if (kept != g_lists.constEnd())
        return read(*kept);
    const QString path = C_RJMailScan::WorkListPath(base);
    if (!write(path)) {
        StringFile::Remove(path);
        return false;
    }
    // The answer is taken before Keep decides, because a list that is not kept is removed at once.
    const bool holds = read(path);
    if (C_RJRestoreRun::Keep(run, path))
        g_lists.insert(key, path);
    else
        StringFile::Remove(path);
    return holds;
}
