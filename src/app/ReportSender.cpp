/*
 * Writes a text report into the given folder, compresses it and posts it as a form together with a
 * crash dump if one exists. SendLog fills the report in a fixed order: the head with system facts,
 * the program folder's listing, the text of the log sinks, then the end of the installer's log. It
 * returns no result, and when the report file cannot be opened it stops before anything is sent.
 */
#include "app/ReportSender.h"

#include "app/DiskReport.h"
#include "app/SystemInfo.h"
#include "base/Header.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/FileIO.h"
#include "data/ToolGzip.h"
#include "net/Net.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

// In bytes (1 MiB); it keeps a long installer log from swelling the report.
constexpr qint64 kInstallLogTail = 1048576;

// The code that names the program in reports, from the type byte of its header.
QString ComponentCode(std::uint32_t headerWord)
{
    // Any other type gives an empty code, and the report then starts with " Version : ".
    return C_RJHeader::FromWord(headerWord).GetType() == 2 ? QStringLiteral("RJBACK") : QString();
}

// Every file under the folder: its files by name, then each sub-folder in
// full, by name (byte order). Links are listed, never followed.
void ListFiles(QIODevice& out, const QString& folder)
{
    // Left unsorted because the order is made below on the encoded names, where "B" comes before
    // "a" whatever the locale.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot, QDir::Unsorted);
    QList<QByteArray> files;
    QList<QByteArray> folders;
    for (const QFileInfo& entry : entries) {
        // A link to a folder lands among the files, so a link pointing back to a parent cannot
        // make the recursion endless.
        const QByteArray name = QFile::encodeName(entry.fileName());
        (entry.isDir() && !entry.isSymLink() ? folders : files).append(name);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    const QByteArray prefix = folder.toLatin1();
    for (const QByteArray& name : files)
        out.write(prefix + QString::fromLocal8Bit(name).toLatin1() + '\n');
    // The slash is added because the folder text is also the prefix put straight before each name.
    for (const QByteArray& name : folders)
        ListFiles(out, folder + QFile::decodeName(name) + QLatin1Char('/'));
}

QByteArray FileTail(const QString& path, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // With a limit of 1048576, a file of 3000000 bytes is read from offset 1951424; a file no
    // longer than the limit is read from its start. A file that cannot be opened gives empty
    // bytes.
    const qint64 size = file.size();
    if (size > count)
        file.seek(size - count);
    return file.read(count);
}

QString Encoded(const QString& value)
{
    // Percent-encoding leaves plain ASCII, so the Latin-1 conversion loses nothing: '&' becomes
    // "%26" and a blank "%20".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

void C_RJReportSender::SendLog(C_RJReportManager& logger, const QString& folder, const QString& address)
{
    const QString reportPath = folder + QStringLiteral("sendLog.log");
    // The log's tail names the user's files: the report is this user's alone.
    QFile report;
    const int fd = OpenPrivateFile(reportPath);
    if (fd < 0 || !report.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return;
    const QString code = ComponentCode(logger.HeaderWord());
    const QString user = GetUserNameText();
    const QString install = GetInstallPath();
    const QString head = code + QStringLiteral(" Version : ") + GetVersion() + QStringLiteral("\nUser : ") + user
                         + QStringLiteral("\nLogin : ") + logger.Name() + QLatin1Char('\n') + GetOSReport()
                         + QStringLiteral("Installation path : ") + install
                         + QStringLiteral("\nTemporary path : ") + GetTmpPath() + QLatin1Char('\n')
                         + GetDiskReport() + GetMemoryReport();
    report.write(head.toLatin1());
    // An empty path would make QDir list the current directory instead.
    if (!install.isEmpty())
        ListFiles(report, install);
    for (I_RJReporter* sink : logger.Reporters())
        sink->AppendTo(report);
    report.write("\n\n-------- InstallLog --------\n\n");
    report.write(FileTail(install + QStringLiteral("InstallLog.log"), kInstallLogTail));
    // Closing flushes the buffered text; gzip opens the report by its path and would otherwise
    // miss the end of it.
    report.close();

    const QString packed = reportPath + QStringLiteral(".gz");
    C_RJToolGzip().gzip(reportPath, packed, false);

    // Each value encoded, so a user name holding '&' or a blank stays one value.
    const QString query = QStringLiteral("?src=") + Encoded(code) + QStringLiteral("&id=RJ_") + Encoded(logger.Name())
                          + QStringLiteral("_WIN_") + Encoded(user);
    QMap<QString, QString> files;
    files.insert(QStringLiteral("tmp_name"), packed);
    const QString dump = folder + QStringLiteral("dump.dmp");
    if (FileExists(dump))
        files.insert(QStringLiteral("dump"), dump);
    // The sinks have already been copied, so this line is not part of the report being sent.
    if (logger.GetLevel() >= 2)
        logger.Log(QStringLiteral("C_RJReportManager::SendLog() > ") + address + query, 2);
    QString reply;
    C_RJNet().RequestForm(address + query, &files, nullptr, QString(), &reply, QString());
}
