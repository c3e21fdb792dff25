#pragma once

#include "support/ScanProgressLog.h"
#include "support/TempEnv.h"

#include <QStringList>

// A selection file as the selection trees write it: the tag, then the lines.
inline void WriteSelection(const QString& path, const QStringList& lines, const QByteArray& tag = "RJ\x01\x01")
{
    WriteAll(path, tag + lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}
