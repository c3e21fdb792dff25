#include "base/InstallHandoff.h"

#include "base/UpdateFileName.h"
#include "base/Utils.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

const QLatin1String kInstallFilesFolder("InstallFiles/");
const QLatin1String kInstallListFile("InstallFiles.lst");
const QLatin1String kInstallResultFile("InstallResult.txt");

void DiscardInstallFiles(const QString& installerFolder)
{
    RemoveTree(installerFolder + kInstallFilesFolder);
    RemoveFile(installerFolder + kInstallListFile);
}

namespace {

const QLatin1String kApplied("applied");
const QLatin1String kFailed("failed");
constexpr int kCrcLength = 9;

bool IsCrcText(QStringView text)
{
    return text.size() == kCrcLength && text.front() == QLatin1Char('$')
           && std::all_of(text.begin() + 1, text.end(), [](QChar c) {
                  return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                         || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
              });
}

QString OneLine(const QString& text)
{
    QString line;
    for (QChar c : text)
        line += c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    return line;
}

} // namespace

QByteArray FormatInstallList(const QList<S_RJInstallEntry>& entries)
{
    QByteArray bytes;
    for (const S_RJInstallEntry& entry : entries)
        bytes += (entry.crc + QLatin1Char(' ') + entry.name + QLatin1Char('\n')).toUtf8();
    return bytes;
}

std::optional<QList<S_RJInstallEntry>> ParseInstallList(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes || (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))))
        return std::nullopt;
    QList<S_RJInstallEntry> entries;
    QSet<QString> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& line = lines[i];
        const QStringView crc = QStringView(line).left(kCrcLength);
        const QString name = line.mid(kCrcLength + 1);
        if (!IsCrcText(crc) || line.size() <= kCrcLength || line[kCrcLength] != QLatin1Char(' ')
            || !IsUpdateBareName(name) || seen.contains(name))
            return std::nullopt;
        seen.insert(name);
        entries.append({name, crc.toString()});
    }
    return entries;
}

QByteArray FormatInstallResult(const S_RJInstallResult& result)
{
    if (result.applied)
        return QByteArray(kApplied.data(), kApplied.size()) + '\n';
    return (kFailed + QLatin1Char('\n') + OneLine(result.reason) + QLatin1Char('\n')).toUtf8();
}

S_RJInstallResult ParseInstallResult(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (lines.size() == 2 && lines[0] == kApplied && lines[1].isEmpty())
        return {true, QString()};
    if (lines.size() == 3 && lines[0] == kFailed && lines[2].isEmpty())
        return {false, OneLine(lines[1])};
    return {false, QStringLiteral("unreadable result of the installer")};
}
