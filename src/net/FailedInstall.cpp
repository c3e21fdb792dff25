/*
 * Keeps one record, a time and a list print, as two lines of text, so that Holds can tell whether
 * an update failed within the last 24 hours. Record replaces the file at m_path and Forget removes
 * it. Holds reads it back through ParseFailedInstall, which takes only the exact form
 * FormatFailedInstall writes, and fills in a list still empty.
 */
#include "net/FailedInstall.h"

#include "base/Utils.h"
#include "platform/AtomicFile.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

constexpr qint64 kMaxBytes = 4096;

bool IsListPrint(QStringView text)
{
    return text.isEmpty() || (text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
                                  return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                         || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
                              }));
}

} // namespace

QByteArray FormatFailedInstall(const S_RJFailedInstallRecord& record)
{
    return (record.when.toUTC().toString(Qt::ISODateWithMs) + QLatin1Char('\n') + record.list + QLatin1Char('\n'))
        .toLatin1();
}

std::optional<S_RJFailedInstallRecord> ParseFailedInstall(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    // Two newlines give three pieces, the last one empty.
    if (lines.size() != 3 || !lines[2].isEmpty())
        return std::nullopt;
    S_RJFailedInstallRecord record{QDateTime::fromString(QString::fromLatin1(lines[0]), Qt::ISODateWithMs),
                                   QString::fromLatin1(lines[1])};
    // Formatting the parsed record again rejects other spellings of the same time, such as one
    // without milliseconds.
    if (!record.when.isValid() || !IsListPrint(record.list) || FormatFailedInstall(record) != bytes)
        return std::nullopt;
    return record;
}

namespace {

std::optional<S_RJFailedInstallRecord> ReadRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseFailedInstall(file.read(kMaxBytes));
}

} // namespace

bool C_RJFailedInstall::Record(const QDateTime& when, const QString& list)
{
    return plat::WriteFileAtomically(m_path, FormatFailedInstall({when, list}));
}

void C_RJFailedInstall::Forget()
{
    RemoveFile(m_path);
    if (!m_earlier.isEmpty())
        RemoveFile(m_earlier);
}

bool C_RJFailedInstall::Holds(const QString& list, const QDateTime& now, QDateTime& until)
{
    std::optional<S_RJFailedInstallRecord> record = ReadRecord(m_path);
    if (!record && !m_earlier.isEmpty())
        record = ReadRecord(m_earlier);
    if (!record)
        return false;
    // The first list asked about is bound to the failure, and written to m_path even when the
    // record came from m_earlier.
    if (record->list.isEmpty()) {
        record->list = list;
        plat::WriteFileAtomically(m_path, FormatFailedInstall(*record));
    }
    // A failure dated after now (the clock was put back) holds nothing.
    const qint64 since = record->when.secsTo(now);
    until = record->when.addSecs(kWaitSeconds);
    // With 86400 seconds to wait, 86399 still holds and 86400 does not.
    return record->list == list && since >= 0 && since < kWaitSeconds;
}

QString C_RJFailedInstall::ListPrint(QStringList entries)
{
    // Sorted first, "b, a" and "a, b" give the same hash.
    entries.sort();
    return QString::fromLatin1(
        QCryptographicHash::hash(entries.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex());
}
