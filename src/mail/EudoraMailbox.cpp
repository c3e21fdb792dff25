#include "mail/EudoraMailbox.h"

#include "data/StringFile.h"
#include "mail/EudoraMarkers.h"
#include "mail/MailHeaders.h"
#include "mail/ThunderbirdFolderList.h"

#include <QFileInfo>

#include <cstring>

namespace {

const QByteArray kSeparator = QByteArrayLiteral("From ???@???");

QString LineText(const char* data, qint64 size)
{
    while (size > 0 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
        --size;
    return QString::fromLatin1(data, size);
}

}  // namespace

qint64 C_RJEudoraFileSizes::Of(const QString& path)
{
    const auto known = m_sizes.constFind(path);
    if (known != m_sizes.constEnd())
        return *known;
    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : -1;
    m_sizes.insert(path, size);
    return size;
}

C_RJEudoraMailbox::C_RJEudoraMailbox(const QString& path, const QString& baseDir, C_RJEudoraFileSizes& sizes)
    : m_path(path), m_embedded(baseDir.isEmpty() ? QString() : baseDir + QStringLiteral("Embedded/")),
      m_file(path), m_sizes(sizes)
{
}

bool C_RJEudoraMailbox::Open()
{
    return m_file.open(QIODevice::ReadOnly);
}

bool C_RJEudoraMailbox::BeginsWithFrom()
{
    return m_file.seek(0) && m_file.read(4) == "From";
}

void C_RJEudoraMailbox::Parse(StringFile& list, const S_RJMailboxHooks& hooks)
{
    const C_RJMailHeaderReader reader(C_RJMailHeaderReader::kMixedAttachment);
    m_file.seek(0);
    while (!m_file.atEnd() && !(hooks.cancelled && hooks.cancelled())) {
        const qint64 start = m_file.pos();
        S_RJMailHeaders headers = reader.Parse(C_RJMailHeaderReader::ReadBlock(m_file, hooks.cancelled));
        if (headers.hasSubject && hooks.subjectParsed)
            hooks.subjectParsed(headers.subject);
        Body body;
        if (!ReadBody(hooks, body))
            return;
        headers.attachment = headers.attachment || body.attached;
        headers.Finish();
        const qint64 size = body.end - start;
        const qint64 estimated = size + body.outside + body.outside / 4;
        list.Add(JoinListFields({QString::number(start), headers.date, headers.subject, headers.sender,
                                 headers.attachment ? QStringLiteral("1") : QStringLiteral("0"),
                                 QString::number(size), m_path, QString::number(estimated)}));
        if (hooks.listed)
            hooks.listed(estimated);
    }
}

bool C_RJEudoraMailbox::ReadBody(const S_RJMailboxHooks& hooks, Body& body)
{
    body.end = m_file.pos();
    bool lineStart = true;   // a line longer than the buffer arrives in pieces
    QString pendingPath;     // an attachment path waiting for its next line
    bool pending = false;
    while (!m_file.atEnd()) {
        if (hooks.cancelled && hooks.cancelled())
            return false;
        const qint64 read = m_file.readLine(m_buffer.data(), qint64(m_buffer.size()));
        if (read <= 0)
            break;
        const char* line = m_buffer.data();
        if (lineStart) {
            if (read >= kSeparator.size() && std::memcmp(line, kSeparator.constData(), kSeparator.size()) == 0) {
                m_file.seek(body.end);
                break;
            }
            if (pending) {
                AddFile(pendingPath + EudoraPathContinuation(LineText(line, read)), body);
                pending = false;
            } else if (line[0] == 'A' || line[0] == 'C' || line[0] == 'E') {
                pending = NoteMarkerLine(LineText(line, read), pendingPath, body);
            }
        }
        lineStart = line[read - 1] == '\n';
        body.end += read;
    }
    if (pending)
        AddFile(pendingPath, body);   // the file ended within the path
    return true;
}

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
    const qint64 size = path.isEmpty() ? -1 : m_sizes.Of(path);
    if (size < 0)
        return;
    body.outside += size;
    body.attached = true;
}
