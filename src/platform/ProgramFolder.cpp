/*
 * Takes SOLVANTA_HOME if not empty, else cuts the file name off the resolved /proc/self/exe; a
 * missing final slash is added.
 */
#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QFileInfo>

namespace plat {

QString ProgramFolder()
{
    QString folder = qEnvironmentVariable("SOLVANTA_HOME");
    if (folder.isEmpty())
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace plat
