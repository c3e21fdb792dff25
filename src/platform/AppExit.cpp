/*
 * Sends an exit request to the installed handler or else to Qt's event loop, with a mutex guarding
 * the handler.
 */
#include "platform/AppExit.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>

#include <utility>

namespace plat {
namespace {

QMutex g_mutex;
std::function<void(int)> g_handler;

} // namespace

void RequestAppExit(int code)
{
    // A copy is called after the lock is released, so a handler may itself call SetAppExitHandler
    // without a deadlock.
    std::function<void(int)> handler;
    {
        QMutexLocker lock(&g_mutex);
        handler = g_handler;
    }
    if (handler) {
        handler(code);
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void SetAppExitHandler(std::function<void(int)> handler)
{
    QMutexLocker lock(&g_mutex);
    g_handler = std::move(handler);
}

} // namespace plat
