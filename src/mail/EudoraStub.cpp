/*
 * Turns the header of a saved message into a short mailbox entry that leads to the saved copy.
 * ReadHeader has to run first, as it gathers the header lines and takes the copy's name from the
 * subject; the caller then copies the file under that name, and only then is the path known that
 * Bytes writes into the entry. ReadHeader adds to the lines already held, so each message needs an
 * object of its own.
 */
#include "mail/EudoraStub.h"

#include "mail/MailDecoders.h"

#include <QIODevice>

namespace {

const QLatin1String kContentType("content-type:");
const QLatin1String kSubject("subject: ");
constexpr int kMaxNameBytes = 150;

bool IsFolded(const QString& line)
{
    return line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'));
}

}  // namespace

void C_RJEudoraStub::ReadHeader(QIODevice& message)
{
    bool typed = false;
    bool dropFolded = false;
    while (!message.atEnd()) {
        QByteArray bytes = message.readLine();
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = QString::fromLatin1(bytes);
        if (line.isEmpty())
            break;
        // Only folded lines straight after a Content-Type line are dropped; the first unfolded
        // line ends that, and folded lines of other headers are kept.
        if (dropFolded && IsFolded(line))
            continue;
        dropFolded = false;
        if (line.startsWith(kContentType, Qt::CaseInsensitive)) {
            // the saved type and its parameters (folded lines) give way
            m_header << QStringLiteral("Content-Type: multipart/mixed;") << QStringLiteral("  --=--NoBoundaryNeeded--=--");
            typed = dropFolded = true;
            continue;
        }
        if (line.startsWith(kSubject, Qt::CaseInsensitive))
            m_copyName = CleanSubject(line.mid(kSubject.size()));
        m_header << line;
    }
    // A header without a Content-Type line gets the multipart one at its end, so the entry has it
    // in either case.
    if (!typed)
        m_header << QStringLiteral("Content-Type: multipart/mixed;") << QStringLiteral("  --=--NoBoundaryNeeded--=--");
}

QByteArray C_RJEudoraStub::Bytes(const QString& copyPath) const
{
    // The first empty string ends the header block; without it the text below would read as more
    // header lines.
    const QStringList lines = QStringList{QStringLiteral("From ???@??? Wed Jan 01 00:00:00 1970")} + m_header
                              + QStringList{QString(), QStringLiteral("Please open the attached file to see your message"),
                                            QString(), QString(),
                                            QStringLiteral("Attachment Converted: \"") + copyPath + QLatin1Char('"')};
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

QString C_RJEudoraStub::CleanSubject(const QString& text)
{
    QString name = QString::fromLatin1(QuotedPrintableDecode(text.toLatin1()));
    // The whole charset marks must go before the single '?'. "=?iso-8859-1?Q?Hello?=" arrives here
    // without its '=' signs and becomes "Hello"; with '?' removed first, "iso-8859-1QHello" would
    // be left.
    for (const char* drop : {"?iso-8859-1?Q?", "?iso-8859-15?Q?", "?", "*", "<", ">", "|", "/", "\\", ":", "\"",
                             "ISO-8859-15Q"})
        name.remove(QLatin1String(drop), Qt::CaseSensitive);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    // Latin-1 text: one UTF-8 byte below 0x80, two above
    int bytes = 0;
    // Cuts in front of the character that would pass the limit, so none is split: after 149 bytes
    // a two-byte character makes 151 and is left out whole.
    for (qsizetype i = 0; i < name.size(); ++i) {
        bytes += name[i].unicode() < 0x80 ? 1 : 2;
        if (bytes > kMaxNameBytes)
            return name.left(i);
    }
    return name;
}
