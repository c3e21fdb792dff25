/*
 * Routes the platform layer's log through a hook for as long as a LogCapture object lives. The
 * hook lambdas capture nothing, so the list and its mutex are function-local statics.
 */
#pragma once

#include "platform/LogHook.h"

#include <QMutex>
#include <QStringList>

// Collects the platform layer's log lines (level 4 and below) for one test.
class LogCapture {
public:
    LogCapture()
    {
        plat::SetLogHook([](int level) { return level <= 4; },
                         [](int level, const QString& text) {
                             QMutexLocker lock(&mutex());
                             lines() << QString::number(level) + QLatin1Char(' ') + text;
                         });
    }
    ~LogCapture() { plat::SetLogHook(nullptr, nullptr); }

    QStringList Lines() const
    {
        // Returns a copy made under the lock, so callers can examine it without holding the mutex.
        QMutexLocker lock(&mutex());
        return lines();
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
};
