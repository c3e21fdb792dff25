/*
 * Splits one mbox file into messages, lists them, and later checks or copies them by offset and
 * size. Parse lists through ParseRange, which reads a header block, then the body up to the next
 * separator. CheckList tests an older list against the file line by line, then has
 * OnlyUnlistedBetween run ParseRange without a list over the gaps. The file must be opened first.
 * The reading methods share its one position, so each seeks before it reads and none can count on
 * where the position was left.
 */
#include "mail/ThunderbirdMailbox.h"

#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/MailHeaders.h"
#include "mail/MessageSum.h"
#include "mail/ThunderbirdFolderList.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// Goes up for each block ParseRange reads, also those not listed and those in the gaps of a
// checked list. The headers CheckList reads itself are not counted.
std::atomic<quint64> g_parsed{0};

const QByteArray kSeparator = QByteArrayLiteral("From -");
// The least room in the buffer a line is read into.
constexpr qint64 kLineRoom = 4096;
constexpr qint64 kCopyChunk = 1 << 20;

} // namespace

C_RJThunderbirdMailbox::C_RJThunderbirdMailbox(const QString& path) : m_path(path), m_file(path) {}

bool C_RJThunderbirdMailbox::Open()
{
    return m_file.open(QIODevice::ReadOnly);
}

bool C_RJThunderbirdMailbox::Open(const plat::FileIdentity& seen)
{
    return plat::OpenSeenFile(m_file, m_path, seen);
}

plat::FileIdentity C_RJThunderbirdMailbox::Identity() const
{
    // Asks the open handle, not the path, so the answer still describes the file being read after
    // another one was renamed over it.
    struct stat st;
    return m_file.isOpen() && ::fstat(m_file.handle(), &st) == 0 ? plat::FileIdentity::Of(st)
                                                                 : plat::FileIdentity();
}

qint64 C_RJThunderbirdMailbox::ModifiedNs() const
{
    struct stat st;
    if (!m_file.isOpen() || ::fstat(m_file.handle(), &st) != 0)
        return 0;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool C_RJThunderbirdMailbox::BeginsWithFrom()
{
    m_file.seek(0);
    for (int i = 0; i < 2 && !m_file.atEnd(); ++i) {
        if (m_file.readLine().startsWith("From"))
            return true;
    }
    return false;
}

quint64 C_RJThunderbirdMailbox::MessagesParsed()
{
    return g_parsed.load();
}

void C_RJThunderbirdMailbox::Parse(qint64 offset, StringFile& list, const S_RJMailboxHooks& hooks, quint32& count,
                                   quint64& sum)
{
    ParseRange(offset, -1, &list, hooks, count, sum);
}

void C_RJThunderbirdMailbox::ParseRange(qint64 offset, qint64 until, StringFile* list,
                                        const S_RJMailboxHooks& hooks, quint32& count, quint64& sum)
{
    const C_RJMailHeaderReader reader(C_RJMailHeaderReader::kMozillaStatus);
    const auto cancelled = [&] { return hooks.cancelled && hooks.cancelled(); };
    m_file.seek(offset);
    // `until` is tested only between messages: one that begins before it is read to its own end.
    while (!m_file.atEnd() && (until < 0 || m_file.pos() < until) && !cancelled()) {
        const qint64 start = m_file.pos();
        C_RJMessageSum mark;
        const QStringList block = C_RJMailHeaderReader::ReadBlock(m_file, hooks.cancelled, &mark);
        S_RJMailHeaders headers = reader.Parse(block);
        ++g_parsed;
        if (headers.hasSubject && hooks.subjectParsed)
            hooks.subjectParsed(headers.subject);
        // The body: up to the next separator, which stays for the next message.
        // Read line after line into one buffer (a line longer than the room
        // left arrives in pieces), summed a buffer at a time.
        qint64 end = m_file.pos();
        qint64 held = 0; // body bytes in the buffer, not summed yet
        bool stopped = false;
        // Guards against a "From -" in the middle of a long line: readLine hands over such a line
        // in pieces, and only a piece that follows a '\n' may be taken for a separator.
        bool lineStart = true;
        while (!m_file.atEnd()) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            // The buffer has 65536 bytes, so it is summed and refilled from its start once more
            // than 61440 are held. This keeps the bytes in file order for the sum.
            if (qint64(m_buffer.size()) - held < kLineRoom) {
                mark.Add(m_buffer.data(), held);
                held = 0;
            }
            char* line = m_buffer.data() + held;
            const qint64 read = m_file.readLine(line, qint64(m_buffer.size()) - held);
            if (read <= 0)
                break;
            if (lineStart && read >= kSeparator.size() && std::memcmp(line, kSeparator.constData(), 6) == 0) {
                // `end` and `held` do not include the separator just read, so this goes back to
                // its first byte and leaves it out of this message's size and sum.
                m_file.seek(end);
                break;
            }
            lineStart = line[read - 1] == '\n';
            end += read;
            held += read;
        }
        if (stopped)
            break;
        mark.Add(m_buffer.data(), held);
        if (headers.skip || block.isEmpty() || !block.first().startsWith(QLatin1String("From")))
            continue;
        headers.Finish();
        const qint64 size = end - start;
        if (list)
            list->Add(JoinListFields({QString::number(start), headers.date, headers.subject, headers.sender,
                                      headers.attachment ? QStringLiteral("1") : QStringLiteral("0"),
                                      QString::number(size), m_path, mark.Text()}));
        ++count;
        sum += quint64(size);
        if (hooks.listed)
            hooks.listed(size);
    }
}

bool C_RJThunderbirdMailbox::SeparatorAt(qint64 offset)
{
    return m_file.seek(offset) && m_file.readLine().startsWith(kSeparator);
}

bool C_RJThunderbirdMailbox::SpansMessage(qint64 offset, qint64 size)
{
    const qint64 fileSize = m_file.size();
    // The offset is checked first, so the subtraction cannot go negative, and offset + size is
    // never formed from unchecked numbers. In a file of 1000 bytes, offset 900 with size 200 fails
    // because 200 > 100.
    if (offset < 0 || size <= 0 || offset >= fileSize || size > fileSize - offset)
        return false;
    return SeparatorAt(offset) && (offset + size == fileSize || SeparatorAt(offset + size));
}

bool C_RJThunderbirdMailbox::CopyMessage(qint64 offset, qint64 size, const QString& mark, QFile& to, bool& changed)
{
    // The sum is complete only after the last chunk is written, so on false `to` may already hold
    // part or all of the message. False with `changed` unset means that a seek, read or write
    // failed, or that the file ended early.
    changed = false;
    if (!m_file.seek(offset))
        return false;
    C_RJMessageSum read;
    QByteArray chunk;
    for (qint64 left = size; left > 0; left -= chunk.size()) {
        chunk = m_file.read(qMin(left, kCopyChunk));
        if (chunk.isEmpty() || to.write(chunk) != chunk.size())
            return false;
        read.Add(chunk);
    }
    changed = !mark.isEmpty() && read.Text() != mark;
    return !changed;
}

bool C_RJThunderbirdMailbox::CheckList(StringFile& list, const std::function<bool()>& cancelled, qint64& resume,
                                       quint32& count, quint64& sum)
{
    const C_RJMailHeaderReader status(C_RJMailHeaderReader::kMozillaStatus);
    const C_RJMailHeaderReader texts(0);   // date, subject and sender also of deleted messages
    std::vector<std::pair<qint64, qint64>> spans; // of every line examined
    // Only `resume` is reset; count and sum are added to. On false the list may already have lost
    // lines and the totals may be partly raised. An empty list passes with resume 0, so a parse
    // from there covers the whole file.
    resume = 0;
    for (quint32 i = 0; i < list.GetCount();) {
        if (cancelled && cancelled())
            return false;
        const QStringList fields = SplitEscaped(list.Get(i), QLatin1Char('|'));
        if (fields.size() < 8)
            return false;
        const qint64 offset = StringToInt64(fields[0]);
        const qint64 size = StringToInt64(fields[5]);
        if (!SpansMessage(offset, size))
            return false;
        const qint64 end = offset + size;
        m_file.seek(offset);
        const QStringList block = C_RJMailHeaderReader::ReadBlock(m_file, {});
        S_RJMailHeaders headers = texts.Parse(block);
        headers.Finish();
        if (headers.date != fields[1] || headers.subject != fields[2] || headers.sender != fields[3])
            return false;
        // Done before the deleted test, so a removed line still counts: if lines end at 500 and
        // 800 and the second is removed, resume is 800 and that message is not parsed again.
        resume = qMax(resume, end);
        spans.emplace_back(offset, end);
        if (status.Parse(block).skip) {
            list.RemoveAt(i);   // the last line moves here and is examined next
            continue;
        }
        ++count;
        sum += quint64(end - offset);
        ++i;
    }
    return OnlyUnlistedBetween(spans);
}

bool C_RJThunderbirdMailbox::OnlyUnlistedBetween(std::vector<std::pair<qint64, qint64>>& spans)
{
    // Removing lines changes their order, so the walk needs them sorted by offset. Spans 0-500 and
    // 800-1200 leave 500-800 to parse; a message there that would be listed means the list is
    // incomplete. Bytes after the last span are not looked at.
    std::sort(spans.begin(), spans.end());
    qint64 covered = 0;
    for (const auto& [offset, end] : spans) {
        if (offset < covered)
            return false; // two lines share bytes
        if (offset > covered) {
            quint32 listable = 0;
            quint64 bytes = 0;
            ParseRange(covered, offset, nullptr, {}, listable, bytes);
            if (listable > 0)
                return false;
        }
        covered = end;
    }
    return true;
}
