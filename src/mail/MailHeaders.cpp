/*
 * Takes sender, date, subject and the attachment mark from a message's header. ReadBlock collects
 * the lines and can feed a running sum, Parse applies the rules to them, and Finish cleans the
 * texts and fills in defaults. Parse does not call Finish, so a caller that wants the defaults has
 * to. The options given to the reader switch the Mozilla status rules and the "/mixed" rule on.
 */
#include "mail/MailHeaders.h"

#include "mail/MailDecoders.h"
#include "mail/MailText.h"
#include "mail/MessageSum.h"
#include "mail/Thunderbird.h"

#include <QIODevice>

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool startsWith(const QString& line, QLatin1String prefix)
{
    return line.startsWith(prefix, Qt::CaseInsensitive);
}

// The trimmed rest of a line read as a hex number.
bool hexValue(const QString& rest, quint64& value)
{
    bool ok = false;
    value = trimBlanks(rest).toULongLong(&ok, 16);
    return ok;
}

QByteArray readLine(QIODevice& file, C_RJMessageSum* sum)
{
    QByteArray line = file.readLine();
    // The sum takes the line before its end is cut off, so it covers the bytes as they were read.
    if (sum)
        sum->Add(line);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// One piece of a subject: its first encoded word decoded, else the piece.
QString decodePiece(const QString& piece)
{
    // Base64 is tried first. A marker that is missing or has no closing "?=" leads on to the next
    // one, and at last to the piece unchanged.
    for (const auto& [marker, base64] : {std::pair{QLatin1String("?B?"), true}, std::pair{QLatin1String("?Q?"), false}}) {
        const qsizetype start = piece.indexOf(marker);
        if (start < 0)
            continue;
        // The search must start behind the marker: in "?Q?=41?=" the marker's last '?' and the '='
        // of the escape already form "?=" at 2. From 3 on, the real end is found at 6, and the
        // word is "=41".
        const qsizetype end = piece.indexOf(QLatin1String("?="), start + 3);
        if (end < 0)
            continue;
        const QByteArray word = piece.mid(start + 3, end - start - 3).toLatin1();
        return QString::fromLatin1(base64 ? Base64Decode(word) : QuotedPrintableDecode(word));
    }
    return piece;
}

} // namespace

void S_RJMailHeaders::Finish()
{
    if (date.isEmpty())
        date = QStringLiteral("01-01-1970 00:00:00");
    subject = MailSubjectText(subject);
    for (QChar& c : subject) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('/'))
            c = QLatin1Char(' ');
    }
    // Tested after the slashes became blanks, so a subject left with nothing else gets the
    // placeholder too.
    if (trimBlanks(subject).isEmpty())
        subject = QStringLiteral("[no subject]");
    sender = MailSenderText(sender);
    if (trimBlanks(sender).isEmpty())
        sender = QStringLiteral("[Unknown]");
}

C_RJMailHeaderReader::C_RJMailHeaderReader(int options) : m_options(options) {}

const QRegularExpression& C_RJMailHeaderReader::DatePattern()
{
    // Compiled once and matched against the whole text. Weekday, seconds and zone are optional and
    // the year has two or four digits: "Mon, 5 Jan 2004 10:20:30 +0100" fits. Parse leaves the
    // date alone when the text does not fit.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "((Sun|Mon|Tue|Wed|Thu|Fri|Sat)\\s*,)?\\s*(\\d+)\\s*(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)"
        "\\s*(\\d\\d(\\d\\d)?)\\s+(\\d\\d)\\s*:\\s*(\\d\\d)(\\s*:\\s*(\\d\\d))?(\\s+([+-]\\d\\d\\d\\d|[A-Z][A-Z][A-Z]?))?")));
    return pattern;
}

QStringList C_RJMailHeaderReader::ReadBlock(QIODevice& file, const std::function<bool()>& cancelled,
                                            C_RJMessageSum* sum)
{
    QStringList lines;
    QByteArray line = readLine(file, sum);
    // The empty line that ends the block is read and summed but not returned, so the file then
    // stands at the start of the body. The cancel callback may be empty.
    while (!line.isEmpty() && !file.atEnd() && !(cancelled && cancelled())) {
        lines.append(QString::fromLatin1(line));
        line = readLine(file, sum);
    }
    return lines;
}

S_RJMailHeaders C_RJMailHeaderReader::Parse(const QStringList& lines) const
{
    S_RJMailHeaders headers;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QString& line = lines[at];
        quint64 bits = 0;
        if ((m_options & kMozillaStatus) && startsWith(line, QLatin1String("X-mozilla-Status: "))) {
            // Either bit of the mask is enough: "0008" skips the message, "0001" does not. The
            // break leaves the later lines unread, so the other fields may still be at their
            // defaults.
            if (hexValue(line.mid(18), bits) && (bits & 0x408) != 0) {
                headers.skip = true;
                break;
            }
        } else if ((m_options & kMozillaStatus) && startsWith(line, QLatin1String("X-mozilla-Status2: "))) {
            if (hexValue(line.mid(19), bits))
                headers.attachment = (bits & 0x10000000) != 0;
        } else if (startsWith(line, QLatin1String("From:"))) {
            const qsizetype open = line.indexOf(QLatin1Char('<'));
            if (open >= 0) {
                const qsizetype close = line.indexOf(QLatin1Char('>'), open + 1);
                // Without a closing '>' the length is -1, which takes the rest of the line.
                headers.sender = line.mid(open + 1, close < 0 ? -1 : close - open - 1);
            } else {
                headers.sender = trimBlanks(line.mid(5));
            }
            // '|' separates the fields of a listing line, so it must not stay in the sender.
            headers.sender.replace(QLatin1Char('|'), QLatin1Char(' '));
            if (trimBlanks(headers.sender).isEmpty())
                headers.sender = QStringLiteral("unknow");
        } else if (startsWith(line, QLatin1String("date:"))) {
            const QString text = trimBlanks(line.mid(5));
            if (DatePattern().match(text).hasMatch())
                headers.date = C_RJThunderbird::ParseDate(text).toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
        } else if ((m_options & kMixedAttachment) && line.contains(QLatin1String("/mixed"))) {
            headers.attachment = true;
        } else if (startsWith(line, QLatin1String("subject:"))) {
            ReadSubject(lines, at, headers);
        }
    }
    return headers;
}

// The subject from lines[at] and the folded lines after it (which the rules
// still look at in their turn).
void C_RJMailHeaderReader::ReadSubject(const QStringList& lines, qsizetype at, S_RJMailHeaders& headers)
{
    QString subject;
    bool utf8 = false;
    QString piece = trimBlanks(lines[at].mid(8));
    // Pieces are joined with nothing between them. Encoded words lose the blank of their fold, so
    // "=?UTF-8?Q?a?=" and " =?UTF-8?Q?b?=" give "ab", while a plain folded line keeps its leading
    // blank.
    for (qsizetype next = at + 1;; ++next) {
        utf8 = utf8 || piece.contains(QLatin1String("?UTF-8?"));
        subject += decodePiece(piece);
        if (next >= lines.size() || lines[next].isEmpty() || !isBlank(lines[next][0]))
            break;
        piece = lines[next];
    }
    // decodePiece returns each decoded byte as one Latin-1 character, so UTF-8 is read only after
    // all pieces are joined; a character whose bytes are split over two lines still comes out
    // whole. One UTF-8 piece is enough to have the entire subject read that way.
    headers.subject = utf8 ? QString::fromUtf8(subject.toLatin1()) : subject;
    headers.hasSubject = true;
}
