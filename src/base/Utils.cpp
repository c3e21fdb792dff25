/*
 * Converts texts, numbers, times and paths, and works on files and folder trees. The tree
 * functions build on the single-file ones: CopyTree calls itself for subfolders and, when moving,
 * clears the source with RemoveFile and RemoveTree. RemoveTree first checks what the path names,
 * then passes an open descriptor to removeContents, which reaches the entries relative to it
 * rather than by full path. A failed entry does not stop either walk; the failure shows in the
 * final result.
 */
#include "base/Utils.h"

#include "base/Log.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Texts and numbers ----

QStringList SplitEscaped(QStringView text, QChar separator)
{
    QStringList items;
    // Upper bound: doubled separators yield fewer items.
    items.reserve(text.count(separator) + 1);
    QString item;                       // holds an item only while it has an escaped separator
    const QChar* d = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] != separator)
            continue;
        // With '|', "a||b|c" puts "a|" in item here and moves start to 3; the single separator at
        // 4 completes "a|b", and "c" follows after the loop. Pairs are taken from the left, so
        // "|||" gives "|" and "".
        if (i + 1 < n && d[i + 1] == separator) {
            item.append(d + start, i + 1 - start);
            start = ++i + 1;
            continue;
        }
        if (item.isEmpty()) {
            items.append(QString(d + start, i - start));
        } else {
            item.append(d + start, i - start);
            items.append(item);
            item.clear();
        }
        start = i + 1;
    }
    // The rest after the last separator is added even when empty, so the list has at least one
    // item.
    item.append(d + start, n - start);
    items.append(item);
    return items;
}

QString ReplaceAll(const QString& text, const QString& from, const QString& to)
{
    QString copy = text;
    return copy.replace(from, to, Qt::CaseSensitive);
}

QString TrimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString StripTrailingNewlines(QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char('\n') || text.at(end - 1) == QLatin1Char('\r')))
        --end;
    text.truncate(end);
    return text;
}

QString ChopSuffix(const QString& text, const QString& suffix)
{
    QString result = text;
    // Every text ends with an empty suffix and chopping it removes nothing, so the loop below
    // would not end.
    if (suffix.isEmpty())
        return result;
    while (result.endsWith(suffix))
        result.chop(suffix.size());
    return result;
}

bool IsInteger(const QString& text)
{
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Catches both "" and a lone "-".
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        // Compared with ASCII digits, as QChar::isDigit would also take digits of other scripts.
        // The range is not tested: a number too long for 64 bits passes here, yet StringToInt64
        // turns it into 0.
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool StringToBool(const QString& text)
{
    return text == QLatin1String("1") || text == QLatin1String("-1");
}

QString BoolToString(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Int64ToString(qint64 value)
{
    return QString::number(value);
}

qint64 StringToInt64(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

namespace {
std::unique_ptr<char[]> nulTerminated(const QByteArray& bytes)
{
    // One byte more than the data, for the terminator. A NUL inside the text is copied too, and C
    // code will see the string end there.
    std::unique_ptr<char[]> copy(new char[static_cast<std::size_t>(bytes.size()) + 1]);
    std::memcpy(copy.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    copy[static_cast<std::size_t>(bytes.size())] = '\0';
    return copy;
}
} // namespace

std::unique_ptr<char[]> NewUtf8String(const QString& text)
{
    return nulTerminated(text.toUtf8());
}

std::unique_ptr<char[]> NewAsciiString(const QString& text)
{
    return nulTerminated(text.toLatin1());   // toLatin1 puts '?' for characters above 255
}

QString FormatByteSize(qint64 count, const C_RJDisplayLabels& labels)
{
    // As an unsigned value a negative count becomes huge and is shown in the largest unit.
    const auto n = static_cast<quint64>(count);
    double value;
    const QString* unit;
    // The comparisons are strict: exactly 1000000000 is still divided by 1048576 and shows as 954,
    // while one byte more shows as 0.931 of the next unit.
    if (n > 1000000000ULL) {
        value = static_cast<double>(n) / 1073741824.0;
        unit = &labels.gigaUnit;
    } else if (n > 1000000ULL) {
        value = static_cast<double>(n) / 1048576.0;
        unit = &labels.megaUnit;
    } else if (n > 1000ULL) {
        value = static_cast<double>(n) / 1024.0;
        unit = &labels.kiloUnit;
    } else {
        return QString::number(n) + QLatin1Char(' ') + labels.byteUnit;
    }
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3g", value);
    return QString::fromLatin1(figure) + QLatin1Char(' ') + *unit;
}

QString FormatByteSizePair(qint64 first, qint64 second, const C_RJDisplayLabels& labels)
{
    return FormatByteSize(first, labels) + QStringLiteral(" / ") + FormatByteSize(second, labels);
}

// ---- Dates and times ----

QString CurrentTimeText()
{
    return plat::Now().toString(QStringLiteral("hh:mm:ss"));
}

QString CurrentDateTimeText()
{
    return FormatDateTimeIso(plat::Now());
}

QString FormatDateTimeIso(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString FormatDateTimeShort(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd/MM/yy HH:mm"));
}

C_RJStopwatch::C_RJStopwatch()
    : m_startMs(plat::MonotonicMs())
{
}

qint64 C_RJStopwatch::ElapsedMs() const
{
    return plat::MonotonicMs() - m_startMs;
}

C_RJStopwatch StartStopwatch()
{
    return C_RJStopwatch();
}

QString SecondsToTimeText(const C_RJStopwatch& watch)
{
    const qint64 dayMs = 24LL * 3600 * 1000;
    // The remainder keeps the sign of the elapsed time; adding a day and reducing again brings it
    // into 0 to 86399999, which fits an int. 25 hours, 90000000 ms, become 3600000 and show as
    // "01:00:00".
    const auto ms = static_cast<int>(((watch.ElapsedMs() % dayMs) + dayMs) % dayMs);
    return QTime(0, 0).addMSecs(ms).toString(QStringLiteral("hh:mm:ss"));
}

int GetGmtBias()
{
    // offsetFromUtc counts seconds east of UTC, so two hours ahead, 7200, gives -120.
    return -plat::Now().offsetFromUtc() / 60;
}

bool FileDate(const QString& path, QString& text)
{
    const QFileInfo info(path);
    text = info.exists() ? info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
    // 19 is the length of the full pattern; a missing file leaves text empty and gives false.
    return text.size() == 19;
}

// ---- Paths ----

void EnsureTrailingSlash(QString& path)
{
    // A path that already ends with '/' is left as it is, even with "//" or '\' inside.
    if (path.endsWith(QLatin1Char('/')))
        return;
    // cleanPath drops a final slash, so one is added back below: "a\b\..\c" becomes "a/c/".
    QString cleaned = QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!cleaned.endsWith(QLatin1Char('/')))
        cleaned += QLatin1Char('/');
    path = cleaned;
}

namespace {
qsizetype lastSeparator(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A backslash counts only when the path has no slash at all: in "a/b\c" the name part is
    // "b\c".
    return slash >= 0 ? slash : path.lastIndexOf(QLatin1Char('\\'));
}
} // namespace

QString GetDirPart(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    return at >= 0 ? path.left(at + 1) : QString();
}

QString GetNamePart(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    return at >= 0 ? path.mid(at + 1) : QString();
}

QString GetFileExtension(const QString& path)
{
    const qsizetype at = path.lastIndexOf(QLatin1Char('.'));
    return at >= 0 ? path.mid(at + 1) : QString();
}

// ---- Files and folders ----

bool FileExists(const QString& path)
{
    // QFileInfo follows symbolic links, so a link whose target is gone counts as missing.
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool IsFile(const QString& path)
{
    return FileExists(path);
}

bool IsDir(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isDir();
}

bool DirExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool MkPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    // The disk is asked instead of mkpath's result, so a folder that another process made
    // meanwhile counts as success.
    return QFileInfo(path).isDir();
}

bool RemoveFile(const QString& path)
{
    // unlink removes a symbolic link itself, not its target, and fails on a folder.
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool RenameFile(const QString& from, const QString& to)
{
    return QFile::rename(from, to);
}

bool CopyFile(const QString& source, const QString& target)
{
    return QFile::copy(source, target);
}

bool FileSize(const QString& path, qint64& size)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    size = info.size();
    return true;
}

QString ReadTextFile(const QString& path)
{
    // A missing, unreadable or empty file gives the same "", so callers cannot tell them apart.
    if (!FileExists(path))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

bool WriteTextFile(const QString& text, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toLatin1();
    return file.write(bytes) == bytes.size();
}

namespace {

void logError(const QString& text)
{
    if (LogEnabled(1))
        LogText(1, QStringLiteral("-Error-") + text);
}

// Empties the open folder dirFd (shown as path). Folders on another device are
// left alone; symbolic links are unlinked, never followed.
void removeContents(int dirFd, dev_t device, const QString& path)
{
    // closedir also closes the descriptor given to fdopendir. Working on a duplicate keeps dirFd
    // open for the calls below and for the caller, who closes it.
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        // Not following links makes a link to a folder appear as a link, so it is unlinked below
        // and its target stays untouched.
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(dirFd, name, 0);
            continue;
        }
        const QString sub = path + QFile::decodeName(name) + QLatin1Char('/');
        // The mounted folder stays, so removing its parents fails and RemoveTree ends with false.
        if (st.st_dev != device) {
            logError(QStringLiteral("RemoveTree() > not crossing into the mount ") + sub);
            continue;
        }
        // Should the entry have turned into a link or a file since fstatat, this open fails and
        // the entry is skipped.
        const int subFd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (subFd < 0)
            continue;
        // The content goes first, because AT_REMOVEDIR takes only an empty folder.
        removeContents(subFd, device, sub);
        ::close(subFd);
        ::unlinkat(dirFd, name, AT_REMOVEDIR);
    }
    ::closedir(dir);
}

bool copyLink(const QString& from, const QString& to, bool overwrite)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    QByteArray link(4096, '\0');
    const ssize_t n = ::readlink(source.constData(), link.data(), static_cast<size_t>(link.size()));
    // readlink cuts a long target without telling, so a result that fills all 4096 bytes is
    // refused as possibly incomplete.
    if (n < 0 || n >= link.size())
        return false;
    link.truncate(n);
    struct stat st;
    bool ok = true;
    // symlink never replaces an existing name, so the old entry has to go first. lstat looks at a
    // link itself, which lets a broken one be replaced too; a folder is left in place and makes
    // symlink fail.
    if (overwrite && ::lstat(target.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        ok = ::unlink(target.constData()) == 0;
    return ::symlink(link.constData(), target.constData()) == 0 && ok;
}

} // namespace

bool RemoveTree(const QString& folder)
{
    QString path = folder;
    // With a trailing slash lstat would follow a link to its folder. Reducing "///" to "/" also
    // lets the test below catch it.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || path == QLatin1String("/")) {
        logError(QStringLiteral("RemoveTree() > refusing to remove \"") + folder + QLatin1Char('"'));
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // Nothing exists under that name, or a parent is no folder: the wanted state is already
    // reached. Other errors give false.
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISLNK(st.st_mode))
        return ::unlink(native.constData()) == 0;
    if (!S_ISDIR(st.st_mode))
        return true;     // no folder of that name: nothing to remove
    struct stat parent;
    // A mount root lies on another device than its parent; the root of the whole tree is its own
    // parent, hence the inode comparison, which also catches paths such as "/tmp/..".
    if (::stat((native + "/..").constData(), &parent) != 0 || parent.st_dev != st.st_dev
        || parent.st_ino == st.st_ino) {
        logError(QStringLiteral("RemoveTree() > refusing to remove the mount root ") + path + QLatin1Char('/'));
        return false;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    removeContents(fd, st.st_dev, path + QLatin1Char('/'));
    ::close(fd);
    // removeContents returns nothing, so this call gives the verdict: rmdir succeeds only if the
    // folder was really emptied.
    return ::rmdir(native.constData()) == 0;
}

bool CopyTree(const QString& source, const QString& target, bool move, bool overwrite)
{
    MkPath(target);
    bool result = true;
    QString from = source;
    if (!from.endsWith(QLatin1Char('/')))
        from += QLatin1Char('/');
    // Hidden brings in dot files, System brings in broken links and special files. The list is
    // complete before the loop starts, so moving entries away does not disturb it.
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString src = from + name;
        const QString dst = target + name;
        // Tested before isDir, which follows links and would copy a linked folder's whole content.
        if (entry.isSymLink()) {
            const bool copied = copyLink(src, dst, overwrite);
            // The copy has already run in its own statement, and RemoveFile below stands left of
            // &&, so an earlier failure skips neither.
            result = copied && result;
            if (move && copied)
                result = RemoveFile(src) && result;
        } else if (entry.isDir()) {
            // The slash is added for the recursive call because names are appended directly to
            // target.
            if (!DirExists(dst) && !MkPath(dst)) {
                logError(QStringLiteral("Cannot create ") + dst);
                result = false;
            } else if (!CopyTree(src, dst + QLatin1Char('/'), move, overwrite)) {
                logError(QStringLiteral("Cannot copy ") + src);
                result = false;
            } else if (move) {
                // Reached only when the whole subfolder was copied; after a partial copy the
                // source folder stays with whatever was not moved.
                result = RemoveTree(src) && result;
            }
        } else {
            // QFile::copy does not replace an existing file. Without overwrite, such a target
            // makes the copy fail, the result false, and a moved source stays where it is.
            if (overwrite && FileExists(dst))
                result = RemoveFile(dst) && result;
            const bool copied = CopyFile(src, dst);
            result = copied && result;
            // A move keeps the source when its copy failed, so nothing is lost.
            if (move && copied)
                result = RemoveFile(src) && result;
        }
    }
    return result;
}
