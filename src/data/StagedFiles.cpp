#include "data/StagedFiles.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/FileIO.h"
#include "platform/FdIO.h"

#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kPrefix = QByteArrayLiteral(".solvanta-restore-");
constexpr int kRandomChars = 6;
const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Guards the record's path and the paths this process is staging.
QMutex g_mutex;
QString g_record;
QSet<QByteArray> g_staging;

QByteArray Line(char sign, const QByteArray& path)
{
    return sign + path.toPercentEncoding("/") + '\n';
}

void Append(const QString& record, const QByteArray& line)
{
    const int fd = ::open(QFile::encodeName(record).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const bool ok = fd >= 0 && plat::WriteAll(fd, line.constData(), size_t(line.size()));
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        LogText(1, QStringLiteral("-Error-C_RJStagedFiles > Impossible d'ecrire ") + record
                       + SystemReasonTail(error));
}

QByteArrayList Recorded(const QString& record)
{
    QByteArray text;
    ReadRunFile(record, text);
    return C_RJStagedFiles::ReadRecord(text);
}

// The record holding only these paths, or no record when there are none.
void Rewrite(const QString& record, const QByteArrayList& paths)
{
    if (paths.isEmpty()) {
        if (::unlink(QFile::encodeName(record).constData()) != 0 && errno != ENOENT)
            LogText(1, QStringLiteral("-Error-C_RJStagedFiles > Impossible de supprimer ") + record
                           + SystemReasonTail(errno));
        return;
    }
    QByteArray text;
    for (const QByteArray& path : paths)
        text += Line('+', path);
    if (!WriteRunFile(record, text))
        LogText(1, QStringLiteral("-Error-C_RJStagedFiles > Impossible d'ecrire ") + record);
}

bool FolderExists(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.left(path.lastIndexOf('/') + 1).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A staging folder with what it holds; the links in it are removed, never
// followed. False, the line kept, when something is left.
bool RemoveFolder(const QByteArray& path)
{
    const QString shown = QFile::decodeName(path);
    if (!RemoveTree(shown)) {
        LogText(1,
                QStringLiteral("-Error-C_RJStagedFiles::RemoveLeftovers() > Impossible de supprimer le dossier ")
                    + shown);
        return false;
    }
    LogText(2, QStringLiteral(
                   "C_RJStagedFiles::RemoveLeftovers() > Dossier d'une restauration interrompue supprime : ")
                   + shown);
    return true;
}

// True when the line can go: the file or folder is removed, gone, or not one
// of ours. A NUL byte would cut the path short at the system's calls, to a
// place that is not ours.
bool RemoveLeftover(const QByteArray& path)
{
    const QString shown = QFile::decodeName(path);
    if (!path.startsWith('/') || path.contains('\0')
        || !C_RJStagedFiles::IsStagedName(path.mid(path.lastIndexOf('/') + 1))) {
        LogText(1, QStringLiteral("-Error-C_RJStagedFiles::RemoveLeftovers() > Nom inattendu ignore : ") + shown);
        return true;
    }
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT && FolderExists(path);
    if (S_ISDIR(st.st_mode))
        return RemoveFolder(path);
    if (!S_ISREG(st.st_mode))
        return true;
    if (::unlink(path.constData()) != 0) {
        const int error = errno;
        LogText(1, QStringLiteral("-Error-C_RJStagedFiles::RemoveLeftovers() > Impossible de supprimer ") + shown
                       + SystemReasonTail(error));
        return error == ENOENT;
    }
    LogText(2, QStringLiteral(
                   "C_RJStagedFiles::RemoveLeftovers() > Fichier d'une restauration interrompue supprime : ")
                   + shown);
    return true;
}

} // namespace

QByteArray C_RJStagedFiles::NewName()
{
    QByteArray name = kPrefix;
    for (int i = 0; i < kRandomChars; ++i)
        name += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
    return name;
}

bool C_RJStagedFiles::IsStagedName(const QByteArray& name)
{
    if (name.size() != kPrefix.size() + kRandomChars || !name.startsWith(kPrefix))
        return false;
    for (int i = kPrefix.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

QByteArray C_RJStagedFiles::Make(const QByteArray& folder, const std::function<bool(const QByteArray& name)>& make)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const QByteArray name = NewName();
        // Recorded first: a run killed once the entry exists leaves it named.
        Add(folder + name);
        if (make(name))
            return name;
        error = errno;
        Remove(folder + name);
    }
    errno = error;
    return QByteArray();
}

void C_RJStagedFiles::Start(const QString& folder)
{
    {
        QMutexLocker lock(&g_mutex);
        g_record = folder + QStringLiteral("staged.lst");
    }
    RemoveLeftovers();
}

void C_RJStagedFiles::Add(const QByteArray& path)
{
    QMutexLocker lock(&g_mutex);
    if (g_record.isEmpty())
        return;
    g_staging.insert(path);
    Append(g_record, Line('+', path));
}

void C_RJStagedFiles::Remove(const QByteArray& path)
{
    QMutexLocker lock(&g_mutex);
    if (!g_staging.remove(path))
        return;
    // Once nothing is staging, the record keeps only what earlier runs left.
    if (g_staging.isEmpty()) {
        QByteArrayList left = Recorded(g_record);
        left.removeAll(path);
        Rewrite(g_record, left);
    } else {
        Append(g_record, Line('-', path));
    }
}

void C_RJStagedFiles::RemoveLeftovers()
{
    QMutexLocker lock(&g_mutex);
    if (g_record.isEmpty())
        return;
    QByteArrayList left;
    for (const QByteArray& path : Recorded(g_record)) {
        if (g_staging.contains(path) || !RemoveLeftover(path))
            left << path;
    }
    Rewrite(g_record, left);
}

QByteArrayList C_RJStagedFiles::ReadRecord(const QByteArray& text)
{
    QSet<QByteArray> paths;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith('+'))
            paths.insert(QByteArray::fromPercentEncoding(line.mid(1)));
        else if (line.startsWith('-'))
            paths.remove(QByteArray::fromPercentEncoding(line.mid(1)));
    }
    QByteArrayList sorted(paths.begin(), paths.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
