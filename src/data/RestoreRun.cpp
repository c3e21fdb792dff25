/*
 * Numbers the restore runs and holds, under one mutex, the paths to delete when the current one
 * ends.
 */
#include "data/RestoreRun.h"

#include "data/StringFile.h"

#include <QMutex>
#include <QStringList>

namespace {

QMutex g_mutex;
quint64 g_last = 0;
quint64 g_current = 0;
QStringList g_kept;

} // namespace

C_RJRestoreRun::C_RJRestoreRun()
{
    const QMutexLocker lock(&g_mutex);
    g_current = ++g_last;
}

C_RJRestoreRun::~C_RJRestoreRun()
{
    QStringList kept;
    {
        const QMutexLocker lock(&g_mutex);
        g_current = 0;
        // Taken out under the lock, so that the removals below run without holding it.
        kept.swap(g_kept);
    }
    for (const QString& path : std::as_const(kept))
        StringFile::Remove(path);
}

quint64 C_RJRestoreRun::Current()
{
    const QMutexLocker lock(&g_mutex);
    return g_current;
}

bool C_RJRestoreRun::Keep(quint64 run, const QString& path)
{
    const QMutexLocker lock(&g_mutex);
    // The test for 0 matters: between runs g_current is 0 too and would match.
    if (run == 0 || run != g_current)
        return false;
    g_kept.append(path);
    return true;
}
