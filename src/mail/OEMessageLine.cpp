/*
 * Turns the properties of one stored message into a line of six fields separated by '|'.
 * FormatOEMessageLine checks the time first, then builds the line from the texts that subjectText
 * and senderText prepare. On failure it fills reason and leaves line as it was.
 */
#include "mail/OEMessageLine.h"

#include "mail/MailText.h"
#include "tarlib/TarNames.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

constexpr quint64 kTicksPerSecond = 10000000;
// 116444736000000000 ticks make 11644473600 seconds, which less this offset is 0: 1970-01-01
// 00:00:00.
constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;
// File times with the top bit set are refused by the Windows conversion too.
constexpr quint64 kLargestFileTime = 0x7FFFFFFFFFFFFFFFULL;

QString subjectText(const std::string& raw)
{
    QString subject = QString::fromStdString(Cp1252ToUtf8(raw));
    for (QChar& c : subject) {
        if (c == QLatin1Char('|') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            c = QLatin1Char(' ');
    }
    // Trimmed after the replacement, so a subject made of nothing but bars and slashes also
    // becomes "[no subject]".
    subject = subject.trimmed();
    return subject.isEmpty() ? QStringLiteral("[no subject]") : subject;
}

QString senderText(const std::string& raw)
{
    const QString sender = QString::fromLatin1(raw.data(), qsizetype(raw.size())).trimmed();
    return sender.isEmpty() ? QStringLiteral("unknow") : sender;
}

} // namespace

bool FormatOEMessageLine(const plat::OEMessageProps& props, QString& line, QString& reason)
{
    if (props.timeSent > kLargestFileTime) {
        reason = QStringLiteral("invalid time sent ") + QString::number(props.timeSent);
        return false;
    }
    const qint64 seconds = qint64(props.timeSent / kTicksPerSecond) - kSecondsFrom1601To1970;
    const QString date = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    line = QString::number(props.id) + QLatin1Char('|') + date + QLatin1Char('|')
           + MailSubjectText(subjectText(props.subject)) + QLatin1Char('|') + MailSenderText(senderText(props.sender))
           + QLatin1Char('|') + QLatin1Char((props.flags & plat::kOEMessageAttachments) ? '1' : '0')
           + QLatin1Char('|') + QString::number(props.size);
    return true;
}
