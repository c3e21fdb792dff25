#include "base/ConfigFile.h"

#include "base/Crypt.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "platform/Clock.h"
#include "platform/FdIO.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTries = 3;
constexpr int kRetryMs = 100;

void logError(const QString& text)
{
    if (LogEnabled(1))
        LogText(1, QStringLiteral("-Error-") + text);
}

// Opens with up to three tries, 100 ms apart.
int openWithRetries(const QByteArray& path, int flags, mode_t mode = 0)
{
    for (int attempt = 1;; ++attempt) {
        const int fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
        if (fd >= 0 || attempt == kTries)
            return fd;
        plat::Sleep(kRetryMs);
    }
}

bool readAll(int fd, QByteArray& bytes)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(chunk, n);
    }
}

bool unsafeKey(const QString& key)
{
    return key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('\r')) || key.contains(QLatin1Char('\n'));
}

bool unsafeValue(const QString& value)
{
    return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
}

// The check line that ends an enciphered store's text.
const QByteArray kCheckKey = QByteArrayLiteral("#sha256=");

QByteArray checkLine(const QByteArray& lines)
{
    return kCheckKey + QCryptographicHash::hash(lines, QCryptographicHash::Sha256).toHex();
}

// The lines of an enciphered store's text, or nothing when it is damaged. The
// check line has no line feed after it, so that a text damaged at its end
// never passes for a checked one. A text that ends with a line feed was
// written without a check: before the check existed, or by a version that read
// the check line as a setting and wrote it back; its lines are read as they
// stand.
std::optional<QByteArray> checkedLines(const QByteArray& text)
{
    if (text.endsWith('\n'))
        return text;
    const qsizetype start = text.lastIndexOf('\n') + 1;
    const QByteArray lines = text.left(start);
    if (text.mid(start) != checkLine(lines))
        return std::nullopt;
    return lines;
}

// One entry per line, the key up to the first '=', the value the rest of the
// line as it stands: the exact inverse of Save. An entry named like the check
// line is a check line that an earlier version read as a setting and wrote
// back, never a setting.
std::vector<std::pair<QString, QString>> readEntries(const QString& text)
{
    static const QString checkKey = QString::fromLatin1(kCheckKey.chopped(1));
    std::vector<std::pair<QString, QString>> entries;
    const QChar* d = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = n;
        const qsizetype eq = text.indexOf(QLatin1Char('='), start);
        if (eq >= 0 && eq < end) {
            QString key(d + start, eq - start);
            if (key != checkKey)
                entries.emplace_back(std::move(key), QString(d + eq + 1, end - eq - 1));
        }
        start = end + 1;
    }
    return entries;
}

// An enciphered buffer is as long as its length field makes it: one whose
// field was damaged to a smaller length would read as a shorter text.
bool holdsWholeText(const QByteArray& buffer, qsizetype textLength)
{
    return buffer.size() == 8 + (textLength + 7) / 8 * 8;
}

} // namespace

C_RJConfigFile::C_RJConfigFile(const QString& fileName)
    : m_fileName(fileName)
{
}

QString& C_RJConfigFile::Value(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    return ValueLocked(key);
}

QString& C_RJConfigFile::ValueLocked(const QString& key)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd())
        return found.value()->value;
    m_entries.push_back(Entry{key, QString()});
    m_index.insert(key, &m_entries.back());
    return m_entries.back().value;
}

QString C_RJConfigFile::Get(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Entry* entry = m_index.value(key, nullptr);
    return entry ? entry->value : QString();
}

bool C_RJConfigFile::Contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_index.contains(key);
}

void C_RJConfigFile::Set(const QString& key, const QString& value)
{
    QMutexLocker lock(&m_mutex);
    ValueLocked(key) = value;
}

void C_RJConfigFile::SetFileName(const QString& fileName)
{
    QMutexLocker lock(&m_mutex);
    m_fileName = fileName;
}

QString C_RJConfigFile::FileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_fileName;
}

bool C_RJConfigFile::Save(bool enciphered)
{
    QMutexLocker lock(&m_mutex);
    try {
        return SaveLocked(enciphered);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Echec lors de la sauvegarde de ") + m_fileName + QLatin1Char('(')
                 + QString::fromLocal8Bit(e.what()) + QLatin1Char(')'));
        return false;
    }
}

bool C_RJConfigFile::ToBytes(QByteArray& bytes, bool enciphered) const
{
    QMutexLocker lock(&m_mutex);
    return BytesLocked(bytes, enciphered);
}

// An entry that would not read back is left out, so that one bad value never
// keeps the others from being saved. Without any entry to write the bytes are
// empty: an enciphered store needs one, and a file is never replaced by nothing
// because its entries were refused.
bool C_RJConfigFile::BytesLocked(QByteArray& bytes, bool enciphered) const
{
    bool whole = true;
    QString text;
    for (const Entry& entry : m_entries) {
        // Nothing is escaped in the file, so such a line would not read back.
        if (unsafeKey(entry.key) || unsafeValue(entry.value)) {
            logError(QStringLiteral("C_RJConfigFile::Save() > line break or '=' in key ") + entry.key);
            whole = false;
            continue;
        }
        text += entry.key + QLatin1Char('=') + entry.value + QLatin1Char('\n');
    }
    const QByteArray lines = text.toUtf8();
    bytes.clear();
    if (enciphered && m_entries.empty())
        logError(QStringLiteral("C_RJConfigFile::Save() > nothing to save in ") + m_fileName);
    else if (enciphered && !lines.isEmpty())
        bytes = CryptBuffer(lines + checkLine(lines));
    else if (!enciphered && (whole || !lines.isEmpty()))
        bytes = lines;
    return whole && !(enciphered && bytes.isEmpty());
}

bool C_RJConfigFile::SaveLocked(bool enciphered)
{
    QByteArray bytes;
    const bool whole = BytesLocked(bytes, enciphered);
    if (bytes.isEmpty() && !whole)
        return false;
    const QString folder = GetDirPart(m_fileName);
    if (!folder.isEmpty())
        MkPath(folder);
    // Written beside the file and renamed over it: a crash leaves the old or the new file.
    const QByteArray target = QFile::encodeName(m_fileName);
    const QByteArray temp = target + ".tmp";
    const int fd = openWithRetries(temp, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool written = plat::WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    plat::SyncFolder(QFile::encodeName(folder));
    return whole;
}

bool C_RJConfigFile::Load(bool enciphered)
{
    QMutexLocker lock(&m_mutex);
    try {
        return LoadLocked(enciphered);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Echec lors du chargement de la config (") + QString::fromLocal8Bit(e.what())
                 + QLatin1Char(')'));
        return false;
    }
}

bool C_RJConfigFile::LoadLocked(bool enciphered)
{
    m_keptAside.clear();
    m_unchecked.clear();
    if (!FileExists(m_fileName))
        return false;
    const int fd = openWithRetries(QFile::encodeName(m_fileName), O_RDONLY);
    if (fd < 0) {
        KeepAside(QStringLiteral("cannot open"));
        return false;
    }
    QByteArray bytes;
    const bool read = readAll(fd, bytes);
    ::close(fd);
    if (!read) {
        KeepAside(QStringLiteral("cannot read"));
        return false;
    }
    const QString unread = ParseLocked(bytes, enciphered);
    if (!unread.isEmpty()) {
        KeepAside(unread);
        return false;
    }
    return true;
}

QString C_RJConfigFile::KeptAside() const
{
    QMutexLocker lock(&m_mutex);
    return m_keptAside;
}

std::vector<std::pair<QString, QString>> C_RJConfigFile::UncheckedEntries() const
{
    QMutexLocker lock(&m_mutex);
    return m_unchecked;
}

bool C_RJConfigFile::LoadFromBytes(const QByteArray& bytes, bool enciphered)
{
    QMutexLocker lock(&m_mutex);
    m_unchecked.clear();
    return ParseLocked(bytes, enciphered).isEmpty();
}

// Nothing is taken from an enciphered text that fails its check: its lines
// are kept apart, unchecked, for the caller to judge.
QString C_RJConfigFile::ParseLocked(const QByteArray& bytes, bool enciphered)
{
    QString text;
    if (enciphered) {
        const std::optional<QByteArray> plain = DeCryptWholeBuffer(bytes);
        if (!plain || plain->isEmpty())
            return QStringLiteral("cannot decipher");
        const std::optional<QByteArray> lines = checkedLines(*plain);
        if (!lines || !holdsWholeText(bytes, plain->size())) {
            m_unchecked = readEntries(QString::fromUtf8(*plain));
            return QStringLiteral("damaged");
        }
        text = QString::fromUtf8(*lines);
    } else {
        text = QString::fromUtf8(bytes);
    }
    for (auto& [key, value] : readEntries(text))
        ValueLocked(key) = std::move(value);
    return QString();
}

// Puts an unreadable file aside so that the defaults written next never
// replace it unseen.
void C_RJConfigFile::KeepAside(const QString& why)
{
    const QString base = m_fileName + QStringLiteral(".bad-") + plat::Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int i = 2; QFile::exists(aside); ++i)
        aside = base + QLatin1Char('-') + QString::number(i);
    if (::rename(QFile::encodeName(m_fileName).constData(), QFile::encodeName(aside).constData()) == 0) {
        m_keptAside = aside;
        logError(QStringLiteral("C_RJConfigFile::Load() > ") + why + QLatin1Char(' ') + m_fileName
                 + QStringLiteral(", kept as ") + aside);
    } else {
        logError(QStringLiteral("C_RJConfigFile::Load() > ") + why + QLatin1Char(' ') + m_fileName
                 + QStringLiteral(", and cannot keep it as ") + aside);
    }
}
