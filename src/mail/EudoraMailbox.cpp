/*
 * Reads a mailbox file from start to end, cuts it into messages at the separator lines and adds
 * one list line per message with its position, headers, sizes, mark and the outside files it
 * names. C_RJEudoraLines hands out lines as pointers into its own buffer and passes the bytes
 * consumed to the current message's sum. C_RJEudoraMailbox::Parse drives it, reading a header
 * block and then a body in turn, and C_RJEudoraFileSizes remembers the files already looked at.
 * Open has to succeed before Parse is called.
 */
#include "mail/EudoraMailbox.h"

#include "data/StringFile.h"
#include "mail/EudoraMarkers.h"
#include "mail/MailHeaders.h"
#include "mail/MessageSum.h"
#include "mail/ThunderbirdFolderList.h"

#include <cstring>

#include <sys/stat.h>

namespace {

const QByteArray kSeparator = QByteArrayLiteral("From ???@???");

QString LineText(const char* data, qint64 size)
{
    while (size > 0 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
        --size;
    return QString::fromLatin1(data, size);
}

}  // namespace

// A path that gave no regular file is remembered too, so the system is asked once per path, and a
// file named by several messages has the same size and identity in all of them.
const C_RJEudoraFileSizes::Seen& C_RJEudoraFileSizes::Of(const QString& path)
{
    const auto known = m_seen.constFind(path);
    if (known != m_seen.constEnd())
        return *known;
    Seen seen;
    struct stat st;
    // A NUL would end the path given to the system early: no file has such a name.
    if (!path.contains(QChar(0)) && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        seen = {qint64(st.st_size), plat::FileIdentity::Of(st)};
    return *m_seen.insert(path, seen);
}

C_RJEudoraLines::C_RJEudoraLines(QFile& file)
    : m_file(file),
      // a small file needs no more than itself
      m_buffer(qBound<qint64>(4096, file.size() - file.pos() + 1, kBufferBytes), Qt::Uninitialized)
{
}

// Bytes are summed late, when the buffer moves or the sum changes. The line just read is therefore
// not yet counted, and Unread can still keep it out of the sum.
void C_RJEudoraLines::FlushSum()
{
    if (m_sum && m_at > m_summed)
        m_sum->Add(m_buffer.constData() + m_summed, m_at - m_summed);
    m_summed = m_at;
}

void C_RJEudoraLines::SumInto(C_RJMessageSum* sum)
{
    // What was read so far belongs to the previous sum and must reach it before the switch.
    FlushSum();
    m_sum = sum;
}

// Moves the unread bytes to the front and reads more behind them, so a pointer handed out by Next
// is no longer valid afterwards. Once a read brings nothing, `m_end` makes later calls fail at
// once.
bool C_RJEudoraLines::Fill()
{
    if (m_end)
        return false;
    if (m_at > 0) {
        FlushSum(); // the bytes read move out of the buffer
        m_summed = 0;
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, size_t(m_filled - m_at));
        m_filled -= m_at;
        m_at = 0;
    }
    const qint64 got = m_file.read(m_buffer.data() + m_filled, qint64(m_buffer.size()) - m_filled);
    if (got <= 0) {
        m_end = true;
        return false;
    }
    m_filled += got;
    return true;
}

bool C_RJEudoraLines::Next(const char*& data, qint64& size)
{
    for (;;) {
        const char* begin = m_buffer.data() + m_at;
        const auto* lineEnd = static_cast<const char*>(std::memchr(begin, '\n', size_t(m_filled - m_at)));
        if (lineEnd) {
            size = lineEnd + 1 - begin;
            break;
        }
        // a line longer than the buffer comes in pieces
        const bool full = m_at == 0 && m_filled == qint64(m_buffer.size());
        // A full buffer must not reach Fill: with no room left it would ask for 0 bytes and take
        // the answer for the end of the file.
        if (full || !Fill()) {
            size = m_filled - m_at;
            // A last line without a line end is still handed out; false means that no byte is
            // left.
            if (size == 0)
                return false;
            break;
        }
    }
    data = m_buffer.data() + m_at;
    m_at += size;
    m_pos += size;
    m_last = size;
    return true;
}

// Valid only directly after Next: a call that fills the buffer or changes the sum in between would
// leave `m_last` pointing at the wrong bytes. A second call in a row does nothing.
void C_RJEudoraLines::Unread()
{
    m_at -= m_last;
    m_pos -= m_last;
    m_last = 0;
}

bool C_RJEudoraLines::AtEnd()
{
    return m_at == m_filled && !Fill();
}

bool C_RJEudoraLines::NextText(QByteArray& line)
{
    const char* data = nullptr;
    qint64 size = 0;
    if (!Next(data, size))
        return false;
    // Copied, because the calls to Next below may move the buffer.
    line = QByteArray(data, size);
    // the rest of a header line longer than the buffer is dropped
    while (!line.endsWith('\n') && Next(data, size) && data[size - 1] != '\n') {
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return true;
}

// ---------------------------------------------------------------------------

C_RJEudoraMailbox::C_RJEudoraMailbox(const QString& path, const QString& baseDir, C_RJEudoraFileSizes& sizes)
    : m_path(path), m_embedded(baseDir.isEmpty() ? QString() : baseDir + QStringLiteral("Embedded/")),
      m_file(path), m_sizes(sizes)
{
}

bool C_RJEudoraMailbox::Open()
{
    return m_file.open(QIODevice::ReadOnly);
}

// Asked of the open handle and not of the path, so it names the file being read even if another
// has since taken its place.
plat::FileIdentity C_RJEudoraMailbox::Identity() const
{
    struct stat st;
    return m_file.isOpen() && ::fstat(m_file.handle(), &st) == 0 ? plat::FileIdentity::Of(st)
                                                                 : plat::FileIdentity();
}

bool C_RJEudoraMailbox::BeginsWithFrom()
{
    return m_file.seek(0) && m_file.read(4) == "From";
}

void C_RJEudoraMailbox::Parse(StringFile& list, const S_RJMailboxHooks& hooks)
{
    const C_RJMailHeaderReader reader(C_RJMailHeaderReader::kMixedAttachment);
    const auto cancelled = [&] { return hooks.cancelled && hooks.cancelled(); };
    m_file.seek(0);
    C_RJEudoraLines lines(m_file);
    while (!lines.AtEnd() && !cancelled()) {
        const qint64 start = lines.Pos();
        C_RJMessageSum mark;
        // Started before the header block, so the mark covers the message from its first byte to
        // the end of its body.
        lines.SumInto(&mark);
        S_RJMailHeaders headers = reader.Parse(ReadHeaderBlock(lines, cancelled));
        if (headers.hasSubject && hooks.subjectParsed)
            hooks.subjectParsed(headers.subject);
        Body body;
        if (!ReadBody(lines, cancelled, body))
            return;
        // Brings the last bytes into `mark` before its text is taken, and lets go of it before it
        // goes out of scope.
        lines.SumInto(nullptr);
        headers.attachment = headers.attachment || body.attached;
        headers.Finish();
        const qint64 size = body.end - start;
        // Outside files count with a quarter on top: a message of 2,000 bytes naming files of
        // 4,000 is estimated at 2,000 + 4,000 + 1,000 = 7,000.
        const qint64 estimated = size + body.outside + body.outside / 4;
        list.Add(JoinListFields(QStringList{QString::number(start), headers.date, headers.subject, headers.sender,
                                            headers.attachment ? QStringLiteral("1") : QStringLiteral("0"),
                                            QString::number(size), m_path, QString::number(estimated), mark.Text()}
                                + body.files.ToFields()));
        if (hooks.listed)
            hooks.listed(estimated);
    }
}

// As C_RJMailHeaderReader::ReadBlock, over the mailbox's own buffer: the
// lines up to the empty one, which is consumed; a line read when the file
// reached its end is not collected.
QStringList C_RJEudoraMailbox::ReadHeaderBlock(C_RJEudoraLines& lines, const std::function<bool()>& cancelled)
{
    QStringList block;
    QByteArray line;
    // This first read consumes the message's own separator line, so ReadBody does not stop at it,
    // and it moves Parse forward in each round.
    bool got = lines.NextText(line);
    while (got && !line.isEmpty() && !lines.AtEnd() && !cancelled()) {
        block.append(QString::fromLatin1(line));
        got = lines.NextText(line);
    }
    return block;
}

bool C_RJEudoraMailbox::ReadBody(C_RJEudoraLines& lines, const std::function<bool()>& cancelled, Body& body)
{
    bool lineStart = true;   // a line longer than the buffer arrives in pieces
    QString pendingPath;     // an attachment path waiting for its next line
    bool pending = false;
    const char* line = nullptr;
    qint64 read = 0;
    // the cancel flag is a locked one: looked at once per 1,024 lines
    for (quint32 n = 0; lines.Next(line, read); ++n) {
        if (n % 1024 == 1023 && cancelled())
            return false;
        if (lineStart) {
            // Tested before the pending path, so a path left open at the end of a message is not
            // joined to the next message's first line; it is added as it stands after the loop.
            if (read >= kSeparator.size() && std::memcmp(line, kSeparator.constData(), kSeparator.size()) == 0) {
                lines.Unread();   // the next message's first line
                break;
            }
            if (pending) {
                AddFile(pendingPath + EudoraPathContinuation(LineText(line, read)), body);
                pending = false;
            } else if (line[0] == 'A' || line[0] == 'C' || line[0] == 'E') {
                // Lines with another first letter are passed over without being turned into text.
                pending = NoteMarkerLine(LineText(line, read), pendingPath, body);
            }
        }
        lineStart = line[read - 1] == '\n';
    }
    if (pending)
        AddFile(pendingPath, body);   // the file ended within the path
    // After Unread this is where the next message starts, so sizes computed from it leave no gap
    // between messages.
    body.end = lines.Pos();
    return true;
}

// True means the path goes on in the next line: `pendingPath` then holds its beginning and nothing
// has been added yet. Embedded names count only when the data folder is known.
bool C_RJEudoraMailbox::NoteMarkerLine(const QString& line, QString& pendingPath, Body& body)
{
    QString path;
    bool closed = true;
    if (EudoraAttachmentPath(line, path, closed)) {
        if (!closed) {
            pendingPath = path;
            return true;
        }
        AddFile(path, body);
    } else if (!m_embedded.isEmpty() && EudoraEmbeddedName(line, path)) {
        AddFile(m_embedded + path, body);
    }
    return false;
}

void C_RJEudoraMailbox::AddFile(const QString& path, Body& body)
{
    if (path.isEmpty())
        return;
    const C_RJEudoraFileSizes::Seen& seen = m_sizes.Of(path);
    // A file that is not there adds nothing, so its marker alone does not flag the message as
    // having an attachment.
    if (seen.size < 0)
        return;
    body.outside += seen.size;
    body.attached = true;
    body.files.Add(path, seen.identity);
}
