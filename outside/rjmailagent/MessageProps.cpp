#include "MessageProps.h"

#include "tarlib/TarNames.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>

namespace {

constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;

// The header block's fields, continuation lines joined to their field.
QList<QByteArray> headerFields(const QByteArray& message)
{
    QList<QByteArray> fields;
    for (QByteArray line : message.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        if ((line[0] == ' ' || line[0] == '\t') && !fields.isEmpty())
            fields.last() += line;
        else
            fields.append(line);
    }
    return fields;
}

QByteArray header(const QList<QByteArray>& fields, const QByteArray& name)
{
    for (const QByteArray& field : fields) {
        if (field.size() > name.size() && field[name.size()] == ':' && field.left(name.size()).toLower() == name)
            return field.mid(name.size() + 1).trimmed();
    }
    return QByteArray();
}

QString decodeCharset(const QByteArray& charset, const QByteArray& bytes, bool& known)
{
    const QByteArray name = charset.toLower();
    known = true;
    if (name == "utf-8")
        return QString::fromUtf8(bytes);
    if (name == "windows-1252" || name == "cp1252")
        return QString::fromStdString(Cp1252ToUtf8(bytes.toStdString()));
    if (name == "iso-8859-1" || name == "us-ascii")
        return QString::fromLatin1(bytes);
    known = false;
    return QString();
}

// Encoded words decoded; other bytes kept; blanks between two encoded words dropped.
QByteArray decodeWords(const QByteArray& text)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    const QString latin = QString::fromLatin1(text);
    QByteArray out;
    qsizetype at = 0;
    bool afterWord = false;
    for (auto it = word.globalMatch(latin); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString between = latin.mid(at, m.capturedStart() - at);
        if (!(afterWord && between.trimmed().isEmpty()))
            out += between.toLatin1();
        QByteArray data = m.captured(3).toLatin1();
        if (m.captured(2).toUpper() == QLatin1String("B")) {
            data = QByteArray::fromBase64(data);
        } else {
            data.replace('_', ' ');
            data = QByteArray::fromPercentEncoding(data, '=');
        }
        bool known = false;
        const QString decoded = decodeCharset(m.captured(1).toLatin1(), data, known);
        out += known ? ToCp1252(decoded) : m.captured(0).toLatin1();
        at = m.capturedEnd();
        afterWord = true;
    }
    return out + latin.mid(at).toLatin1();
}

QByteArray withoutPrefixes(QByteArray subject)
{
    static const QList<QByteArray> prefixes = {"re:", "fw:", "fwd:", "tr:"};
    for (bool cut = true; cut;) {
        cut = false;
        subject = subject.trimmed();
        for (const QByteArray& prefix : prefixes) {
            if (subject.left(prefix.size()).toLower() == prefix) {
                subject = subject.mid(prefix.size());
                cut = true;
            }
        }
    }
    return subject;
}

QByteArray displayName(const QByteArray& from)
{
    const qsizetype open = from.indexOf('<');
    if (open < 0)
        return from.trimmed();
    QByteArray name = from.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2);
    if (!name.isEmpty())
        return decodeWords(name);
    const qsizetype close = from.indexOf('>', open);
    return from.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

} // namespace

QByteArray ToCp1252(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = char(u);
        } else {
            for (int b = 0x80; b < 0xA0; ++b) {
                if (QString::fromStdString(Cp1252ToUtf8(std::string(1, char(b)))) == QString(c))
                    byte = char(b);
            }
        }
        out += byte;
    }
    return out;
}

plat::OEMessageProps MessagePropsOf(const QByteArray& message, uint64_t fileTime)
{
    const QList<QByteArray> fields = headerFields(message);
    plat::OEMessageProps props;
    props.subject = withoutPrefixes(decodeWords(header(fields, "subject"))).toStdString();
    props.sender = displayName(header(fields, "from")).toStdString();
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(header(fields, "date")), Qt::RFC2822Date);
    props.timeSent = date.isValid() ? uint64_t(date.toSecsSinceEpoch() + kSecondsFrom1601To1970) * 10000000ULL : fileTime;
    props.size = uint32_t(message.size());
    if (header(fields, "content-type").toLower().contains("multipart/mixed"))
        props.flags = plat::kOEMessageAttachments;
    return props;
}
