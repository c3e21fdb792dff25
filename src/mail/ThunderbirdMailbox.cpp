#include "mail/ThunderbirdMailbox.h"

#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/MailHeaders.h"
#include "mail/ThunderbirdFolderList.h"

#include <atomic>
#include <cstring>

#include <sys/stat.h>

namespace {

std::atomic<quint64> g_parsed{0};

const QByteArray kSeparator = QByteArrayLiteral("From -");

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
    struct stat st;
    return m_file.isOpen() && ::fstat(m_file.handle(), &st) == 0 ? plat::FileIdentity::Of(st)
                                                                 : plat::FileIdentity();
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
    const C_RJMailHeaderReader reader(C_RJMailHeaderReader::kMozillaStatus);
    const auto cancelled = [&] { return hooks.cancelled && hooks.cancelled(); };
    m_file.seek(offset);
    while (!m_file.atEnd() && !cancelled()) {
        const qint64 start = m_file.pos();
        const QStringList block = C_RJMailHeaderReader::ReadBlock(m_file, hooks.cancelled);
        S_RJMailHeaders headers = reader.Parse(block);
        ++g_parsed;
        if (headers.hasSubject && hooks.subjectParsed)
            hooks.subjectParsed(headers.subject);
        // The body: up to the next separator, which stays for the next message.
        // Read into one buffer: a line longer than it arrives in pieces.
        qint64 end = m_file.pos();
        bool stopped = false;
        bool lineStart = true;
        while (!m_file.atEnd()) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            const qint64 read = m_file.readLine(m_buffer.data(), qint64(m_buffer.size()));
            if (read <= 0)
                break;
            if (lineStart && read >= kSeparator.size() && std::memcmp(m_buffer.data(), kSeparator.constData(), 6) == 0) {
                m_file.seek(end);
                break;
            }
            lineStart = m_buffer[size_t(read - 1)] == '\n';
            end += read;
        }
        if (stopped)
            break;
        if (headers.skip || block.isEmpty() || !block.first().startsWith(QLatin1String("From")))
            continue;
        headers.Finish();
        const qint64 size = end - start;
        list.Add(JoinListFields({QString::number(start), headers.date, headers.subject, headers.sender,
                                 headers.attachment ? QStringLiteral("1") : QStringLiteral("0"),
                                 QString::number(size), m_path}));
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
    if (offset < 0 || size <= 0 || offset >= fileSize || size > fileSize - offset)
        return false;
    return SeparatorAt(offset) && (offset + size == fileSize || SeparatorAt(offset + size));
}

bool C_RJThunderbirdMailbox::CheckList(StringFile& list, const std::function<bool()>& cancelled, qint64& resume,
                                       quint32& count, quint64& sum)
{
    const C_RJMailHeaderReader status(C_RJMailHeaderReader::kMozillaStatus);
    const C_RJMailHeaderReader texts(0);   // date, subject and sender also of deleted messages
    resume = 0;
    for (quint32 i = 0; i < list.GetCount();) {
        if (cancelled && cancelled())
            return false;
        const QStringList fields = SplitEscaped(list.Get(i), QLatin1Char('|'));
        if (fields.size() < 7)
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
        resume = qMax(resume, end);
        if (status.Parse(block).skip) {
            list.RemoveAt(i);   // the last line moves here and is examined next
            continue;
        }
        ++count;
        sum += quint64(end - offset);
        ++i;
    }
    return true;
}
