/*
 * Reads a mailbox message line by line, sorts its lines into header, body text and file paths, and
 * writes them out as MIME. Read must run before Write, and one object serves one message because
 * the collected lists are not cleared. Finish settles the container type only after the whole body
 * is read, since markers and files found there can turn a single-part message into a multipart
 * one. Write then sends header, body, pictures and attachments in that order, with WritePart
 * streaming each file through WriteBase64.
 */
#include "mail/EudoraMime.h"

#include "base/Log.h"
#include "mail/EudoraMarkers.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

namespace {

const QLatin1String kMarkupMarkers[] = {QLatin1String("<x-"), QLatin1String("</x-"),
                                        QLatin1String("Content-"), QLatin1String("name="),
                                        QLatin1String("filename="), kEudoraAttachmentMarker};

// One line without its CR LF, read as Latin-1; false at the end.
bool ReadLine(QIODevice& in, QString& line)
{
    // An empty line in the message still carries its line end here, so no bytes at all means the
    // end or a failed read.
    QByteArray bytes = in.readLine();
    if (bytes.isEmpty())
        return false;
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromLatin1(bytes);
    return true;
}

// Text read with fromLatin1 goes back out as the same bytes, whatever charset the message really
// uses.
bool WriteLine(QIODevice& out, const QString& line)
{
    const QByteArray bytes = line.toLatin1() + "\r\n";
    return out.write(bytes) == bytes.size();
}

// Lines that fail this test are kept as text. Some prefixes, such as "Content-" and "name=", have
// no branch in ReadBodyLine and are listed so that it drops them.
bool IsMarkerLine(const QString& line)
{
    for (const QLatin1String& marker : kMarkupMarkers)
        if (line.startsWith(marker))
            return true;
    return IsEudoraEmbeddedLine(line);
}

// The text before the first `end`; all of it without one.
QString UpTo(const QString& text, QChar end)
{
    const int at = text.indexOf(end);
    return at < 0 ? text : text.left(at);
}

// Either slash can separate the path's parts. Without one, `at` is -1 and the whole path is the
// name.
QString FileNameOf(const QString& path)
{
    const int at = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(at + 1);
}

// Fills the buffer from the device unless it ends first.
qint64 ReadFull(QIODevice& in, char* buffer, qint64 size)
{
    qint64 total = 0;
    // A device may return fewer bytes than asked before its end. WriteBase64 needs full chunks,
    // because one cut at a length not divisible by 3 would put '=' padding in mid-text.
    while (total < size) {
        const qint64 got = in.read(buffer + total, size - total);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

}  // namespace

bool WriteBase64(QIODevice& in, QIODevice& out, int lineChars)
{
    // 57 source bytes give one 76-character line; any chunk of whole lines
    // (a multiple of 3 bytes) encodes without padding inside the text.
    const qint64 lineBytes = lineChars > 0 ? lineChars / 4 * 3 : 57;
    // For 76 characters, lineBytes is 76 / 4 * 3 = 57 and a chunk is 57 * 1152 = 65664 bytes,
    // which encode to exactly 1152 full lines.
    const qint64 chunkBytes = lineBytes * 1152;
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = ReadFull(in, chunk.data(), chunkBytes);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // fromRawData borrows the chunk without copying it; the encoded text has its own storage,
        // so the next read may overwrite the chunk.
        QByteArray text = QByteArray::fromRawData(chunk.constData(), got).toBase64();
        if (lineChars > 0) {
            // The chunk is encoded at once and cut into lines in one copy:
            // an encoding per line cost an allocation per 57 bytes.
            QByteArray lines(text.size() + (text.size() + lineChars - 1) / lineChars * 2, Qt::Uninitialized);
            // The size is exact: 100 source bytes give 136 characters, cut into lines of 76 and
            // 60, so 136 + 2 * 2 = 140 bytes.
            char* to = lines.data();
            for (qsizetype at = 0; at < text.size(); at += lineChars) {
                const qsizetype n = std::min<qsizetype>(lineChars, text.size() - at);
                std::memcpy(to, text.constData() + at, size_t(n));
                to[n] = '\r';
                to[n + 1] = '\n';
                to += n + 2;
            }
            text = std::move(lines);
        }
        if (out.write(text) != text.size())
            return false;
        // ReadFull comes back short only at the end. Input that fills its last chunk exactly takes
        // another round, which reads 0 bytes.
        if (got < chunkBytes)
            return true;
    }
}

C_RJEudoraMime::C_RJEudoraMime(const QString& baseDir, const QString& newBoundary, const C_RJSeenFiles& seen)
    : m_baseDir(baseDir), m_newBoundary(newBoundary), m_seen(seen)
{
}

QString C_RJEudoraMime::NewBoundary()
{
    return QStringLiteral("----------KXVBOUNDARY1A2B3C") +
           QString::number(QRandomGenerator::global()->bounded(9999999)) + QStringLiteral("4D5E6F7G8H9I");
}

// A quoted value runs to its closing quote and may hold ';' or spaces, while `boundary=abc; x=1`
// stops at "abc". Without the key the result is empty, which Read treats as not multipart.
QString C_RJEudoraMime::BoundaryOf(const QString& value)
{
    const QLatin1String key("boundary=");
    const int at = value.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    QString rest = value.mid(at + key.size());
    if (rest.startsWith(QLatin1Char('"')))
        return UpTo(rest.mid(1), QLatin1Char('"'));
    for (int i = 0; i < rest.size(); ++i)
        if (rest[i] == QLatin1Char(';') || rest[i].isSpace())
            return rest.left(i);
    return rest;
}

// "Content-Type: multipart/mixed;" followed by an indented `boundary="x"` gives lines = 2 and the
// value `multipart/mixed; boundary="x"`. Finish uses the line count to erase a header together
// with its continuations.
C_RJEudoraMime::HeaderSpan C_RJEudoraMime::FindHeader(const QStringList& header, QLatin1String name)
{
    HeaderSpan found;
    for (int i = 0; i < header.size() && found.line < 0; ++i)
        if (header[i].startsWith(name, Qt::CaseInsensitive))
            found.line = i;
    if (found.line < 0)
        return found;
    QStringList parts{header[found.line].mid(name.size()).trimmed()};
    found.lines = 1;
    for (int i = found.line + 1; i < header.size(); ++i) {
        const QString& next = header[i];
        if (!next.startsWith(QLatin1Char(' ')) && !next.startsWith(QLatin1Char('\t')))
            break;
        parts.append(next.trimmed());
        ++found.lines;
    }
    found.value = parts.join(QLatin1Char(' '));
    return found;
}

C_RJEudoraMime::ContentType C_RJEudoraMime::FindContentType(const QStringList& header)
{
    ContentType found;
    static_cast<HeaderSpan&>(found) = FindHeader(header, QLatin1String("content-type:"));
    found.multipart = found.value.contains(QLatin1String("multipart"), Qt::CaseInsensitive);
    found.boundary = BoundaryOf(found.value);
    return found;
}

void C_RJEudoraMime::Read(QIODevice& message)
{
    QString line;
    ReadLine(message, line);   // the mailbox's separator line is not part of the message
    while (ReadLine(message, line) && !line.isEmpty())
        m_header.append(line);

    const ContentType found = FindContentType(m_header);
    // A multipart type without a boundary counts as single-part, as there is no delimiter to
    // reuse. m_boundary has to be set before the body is read, because OpenPart writes it into the
    // body at once.
    m_multipart = found.multipart && !found.boundary.isEmpty();
    m_boundary = m_multipart ? found.boundary : m_newBoundary;

    while (ReadLine(message, line))
        ReadBodyLine(message, line);
    Finish(found);
}

// The empty string at the end becomes the blank line that closes the part's header. m_partOpened
// tells Finish that the body now holds delimiters and needs a multipart container.
void C_RJEudoraMime::OpenPart(const QString& type)
{
    m_partOpened = true;
    m_body << QStringLiteral("--") + m_boundary << QStringLiteral("Content-Type: ") + type << QString();
}

void C_RJEudoraMime::ReadBodyLine(QIODevice& message, const QString& line)
{
    QString path;
    bool closed = true;
    if (!IsMarkerLine(line)) {
        m_body.append(line);
    } else if (line.startsWith(QLatin1String("<x-flowed>")) || line.startsWith(QLatin1String("</x-html>"))) {
        OpenPart(QStringLiteral("text/plain;"));
    } else if (line.startsWith(QLatin1String("<x-html>"))) {
        OpenPart(QStringLiteral("text/html;"));
        m_htmlOpened = true;
    } else if (EudoraAttachmentPath(line, path, closed)) {
        QString next;
        // The continuation is taken from the device here, so Read's loop never sees it as body
        // text. If the message ends first, the path stays as far as it was read.
        if (!closed && ReadLine(message, next))
            path += EudoraPathContinuation(next);
        m_attachments.append(path);
    } else if (EudoraEmbeddedName(line, path)) {
        if (!m_baseDir.isEmpty())
            m_embedded.append(m_baseDir + QStringLiteral("Embedded/") + path);
    }
    // any other markup line is dropped

    if (line.contains(QLatin1String("<html")) || line.contains(QLatin1String("<HTML")))
        m_htmlSeen = true;
    if (line.contains(QLatin1String("\"cid:"))) {
        // `src="cid:abc@x"` gives "abc@x". Repeats are skipped and the order of first appearance
        // kept, because WritePart pairs ids with pictures by position.
        const QString id = UpTo(line.mid(line.indexOf(QLatin1String("cid:")) + 4), QLatin1Char('"'));
        if (!m_contentIds.contains(id))
            m_contentIds.append(id);
    }
}

// Decides between three outcomes: no Content-Type gets a new multipart header, a single-part
// message that gained parts or files is converted, and an existing multipart keeps its header. A
// single-part message with nothing added returns early with its body untouched.
void C_RJEudoraMime::Finish(const ContentType& found)
{
    QString firstType = QStringLiteral("text/plain;");
    if (found.line < 0) {
        m_header << QStringLiteral("Content-Type: multipart/alternative;")
                 << QStringLiteral(" boundary=\"") + m_boundary + QLatin1Char('"');
        m_multipart = true;
    } else if (!m_multipart && (m_partOpened || !m_attachments.isEmpty() || !m_embedded.isEmpty())) {
        // parts are added to a single-part message: it becomes multipart,
        // its own type going to the first part
        m_header.erase(m_header.begin() + found.line, m_header.begin() + found.line + found.lines);
        // Both inserts use the same index, so the boundary line goes in first and ends up below
        // the Content-Type line it continues.
        m_header.insert(found.line, QStringLiteral(" boundary=\"") + m_boundary + QLatin1Char('"'));
        m_header.insert(found.line, QStringLiteral("Content-Type: multipart/mixed;"));
        firstType = found.value;
        m_multipart = true;
    }
    if (!m_multipart)
        return;
    // HTML found without an <x-html> marker belongs to the first part. A type taken from the
    // message's own header stays unless it is exactly "text/plain;".
    if (m_htmlSeen && !m_htmlOpened && firstType == QLatin1String("text/plain;"))
        firstType = QStringLiteral("text/html");
    QStringList start{QStringLiteral("This is a multi-part message in MIME format"),
                      QStringLiteral("--") + m_boundary, QStringLiteral("Content-Type: ") + firstType};
    if (!found.multipart || found.boundary.isEmpty()) {
        // The text's transfer encoding belongs to the text, which is now the
        // first part: on the container it would be wrong MIME.
        const HeaderSpan encoding = FindHeader(m_header, QLatin1String("content-transfer-encoding:"));
        if (encoding.line >= 0) {
            start += QStringLiteral("Content-Transfer-Encoding: ") + encoding.value;
            m_header.erase(m_header.begin() + encoding.line, m_header.begin() + encoding.line + encoding.lines);
        }
    }
    start += QString();
    // The opening goes in front only now because its type depends on the whole body; parts opened
    // by markers follow it.
    m_body = start + m_body;
}

// True also covers a file that is left out, so a missing attachment does not stop the message from
// being saved; false makes Write give up.
bool C_RJEudoraMime::WritePart(QIODevice& out, const QString& path, bool embedded, int index) const
{
    // Only the regular files the scan saw: a FIFO or a device named by the
    // sender would hang. One missing then or removed since is left out.
    const plat::FileIdentity seen = m_seen.Of(path);
    if (!seen.Known()) {
        if (QFileInfo::exists(path))
            LogText(2, QStringLiteral("C_RJEudoraMime::WritePart() > not attached: ") + path);
        return true;
    }
    QFile file;
    if (!plat::OpenSeenFile(file, path, seen)) {
        // errno is copied at once, since later calls could overwrite it before the message is
        // built.
        const int error = errno;
        if (error == ENOENT)
            return true;
        const QString failure = QStringLiteral("-Error-Impossible de sauver le message Eudora");
        LogText(1, error == ESTALE
                       ? failure + QStringLiteral(" > Fichier remplace depuis l'analyse : ") + path
                       : failure + QStringLiteral(", impossible de lire ") + path + SystemReasonTail(error));
        return false;
    }
    const QString name = FileNameOf(path);
    QStringList lines{QStringLiteral("--") + m_boundary, QStringLiteral("Content-Type: application/octet-stream;"),
                      QStringLiteral(" name=\"") + name + QLatin1Char('"'),
                      QStringLiteral("Content-Transfer-Encoding: base64")};
    // The first picture gets the first id found in the text, and so on. With two pictures and one
    // id, the second is written without a Content-Id.
    if (embedded && index < m_contentIds.size())
        lines << QStringLiteral("Content-Id: <") + m_contentIds[index] + QLatin1Char('>');
    lines << (embedded ? QStringLiteral("Content-Disposition: inline;") : QStringLiteral("Content-Disposition: attachment;"))
          << QStringLiteral(" filename=\"") + name + QLatin1Char('"') << QString();
    for (const QString& line : lines)
        if (!WriteLine(out, line))
            return false;
    // Each encoded line ends with CR LF, the last one too, so the next part's delimiter starts on
    // a line of its own.
    return WriteBase64(file, out, 76);
}

bool C_RJEudoraMime::Write(QIODevice& out) const
{
    for (const QString& line : m_header)
        if (!WriteLine(out, line))
            return false;
    if (out.write("\n", 1) != 1)
        return false;
    for (const QString& line : m_body)
        if (!WriteLine(out, line))
            return false;
    // The picture's index goes along to select its content id; attachments have none and pass 0.
    for (int i = 0; i < m_embedded.size(); ++i)
        if (!WritePart(out, m_embedded[i], true, i))
            return false;
    for (const QString& path : m_attachments)
        if (!WritePart(out, path, false, 0))
            return false;
    // The blank line ensures that the closing delimiter starts a line. A message that Finish left
    // single-part has no files listed, so both loops above were empty and it ends with its body.
    return !m_multipart || (WriteLine(out, QString()) && WriteLine(out, QStringLiteral("--") + m_boundary + QStringLiteral("--")));
}
