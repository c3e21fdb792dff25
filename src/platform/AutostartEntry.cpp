/*
 * Creates and removes the desktop entry that starts the program at logon. WriteAutostartEntry vets
 * the program path, has AutostartExecValue quote it, and stores the text atomically. Writing and
 * removing both take the location from AutostartEntryPath, so they act on the same file.
 */
#include "platform/AutostartEntry.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/LogHook.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace plat {

QString AutostartEntryPath()
{
    return ConfigHome() + QStringLiteral("autostart/Solvanta.desktop");
}

QString AutostartExecValue(const QString& programPath, bool delayed)
{
    // Inside the double quotes of an Exec argument '"', '`', '$' and '\' take a
    // backslash; the value is then a desktop-entry string, whose own rule doubles
    // every backslash; '%' would start a field code.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // Runs after the loop so that the backslashes added there are doubled too: a$b becomes a\$b
    // and then a\\$b, while a single backslash ends up as four.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + (delayed ? QStringLiteral("\" /delayed") : QStringLiteral("\""));
}

bool WriteAutostartEntry(const QString& programPath, bool delayed)
{
    // A line break in the path would end the Exec line and let the rest be read as further keys.
    for (const QChar c : programPath) {
        if (c.category() == QChar::Other_Control) {
            if (LogOn(1))
                Log(1, QStringLiteral("-Error-AutostartEntry::Write() > Program path refused: it holds a control character"));
            return false;
        }
    }
    const QString path = AutostartEntryPath();
    const QByteArray text = "[Desktop Entry]\nType=Application\nName=Solvanta\nExec="
        + AutostartExecValue(programPath, delayed).toUtf8() + "\n";
    // The section drops the last name, leaving the autostart folder, which must exist before the
    // temporary file can be created in it.
    return MakeFolders(path.section(QLatin1Char('/'), 0, -2)) && WriteFileAtomically(path, text, 0644);
}

bool RemoveAutostartEntry()
{
    // An entry that was already missing counts as removed.
    return ::unlink(QFile::encodeName(AutostartEntryPath()).constData()) == 0 || errno == ENOENT;
}

} // namespace plat
