/*
 * Splits a raw message into unfolded header fields once, in the constructor, and answers lookups
 * by scanning that list. Date and HasAttachments are built on Value, while the static helpers work
 * on text a caller has already taken from a field. Bytes stay as they came until DecodeWords turns
 * encoded words into Unicode and back through the caller's encoder.
 */
#include "MessageHeaders.h"

#include "tarlib/TarNames.h"

#include <QRegularExpression>

namespace {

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

} // namespace

MessageHeaders::MessageHeaders(const QByteArray& message)
{
    for (QByteArray line : message.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        // The leading blank is kept so that words stay apart: "Subject: a" followed by " b"
        // becomes "Subject: a b". A first line that starts with a blank has nothing to join and is
        // stored as a field.
        if ((line[0] == ' ' || line[0] == '\t') && !m_fields.isEmpty())
            m_fields.last() += line;
        else
            m_fields.append(line);
    }
}

QByteArray MessageHeaders::Value(const QByteArray& name) const
{
    for (const QByteArray& field : m_fields) {
        // The size test comes first, so the index of the colon stays inside the field.
        if (field.size() > name.size() && field[name.size()] == ':'
            && field.left(name.size()).toLower() == name.toLower())
            return field.mid(name.size() + 1).trimmed();
    }
    return QByteArray();
}

QDateTime MessageHeaders::Date() const
{
    return QDateTime::fromString(QString::fromLatin1(Value("date")), Qt::RFC2822Date);
}

bool MessageHeaders::HasAttachments() const
{
    return Value("content-type").toLower().contains("multipart/mixed");
}

QByteArray MessageHeaders::DecodeWords(const QByteArray& text, QByteArray (*encode)(const QString&))
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    // Latin-1 maps each byte to one character, so toLatin1 later gives the untouched bytes back
    // exactly.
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
            // Underscores go first, so that an encoded "=5F" still ends as an underscore.
            data.replace('_', ' ');
            data = QByteArray::fromPercentEncoding(data, '=');
        }
        bool known = false;
        const QString decoded = decodeCharset(m.captured(1).toLatin1(), data, known);
        out += known ? encode(decoded) : m.captured(0).toLatin1();
        at = m.capturedEnd();
        afterWord = true;
    }
    return out + latin.mid(at).toLatin1();
}

QByteArray MessageHeaders::Address(const QByteArray& from)
{
    const qsizetype open = from.indexOf('<');
    if (open < 0)
        return from.trimmed();
    const qsizetype close = from.indexOf('>', open);
    // Length -1 takes the rest when '>' is absent. For "X <ab>" open is 2, close is 5 and the
    // length 2.
    return from.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}
