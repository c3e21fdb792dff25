#include "mail/StagingFolder.h"

#include "base/Utils.h"
#include "data/StagedFiles.h"
#include "data/ToolTar.h"
#include "platform/FileAt.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool Rename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A second name in the private folder for the file at `path`, to take it
// back by: a hard link, or a copy of a regular file where the file system
// takes no links.
bool Keep(const QString& path, const struct stat& st, const QString& kept)
{
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0)
        return true;
    const bool refused = errno == EPERM || errno == EMLINK || errno == EOPNOTSUPP;
    return refused && S_ISREG(st.st_mode) && QFile::copy(path, kept);
}

// A file put in place, and the second name of the one it replaced ("" when
// its place was empty).
struct S_Put {
    QString path;
    QString kept;
};

void TakeBack(const std::vector<S_Put>& done)
{
    const int error = errno;
    for (auto put = done.rbegin(); put != done.rend(); ++put) {
        if (put->kept.isEmpty())
            ::unlink(QFile::encodeName(put->path).constData());
        else
            Rename(put->kept, put->path);
    }
    errno = error;
}

} // namespace

C_RJStagingFolder::C_RJStagingFolder(const QString& beside)
{
    const QByteArray folder = QFile::encodeName(beside);
    const plat::UniqueFd opened = plat::OpenPath(folder, O_PATH | O_DIRECTORY);
    if (!opened)
        return;
    const QByteArray name = C_RJStagedFiles::Make(opened.Get(), folder, [&](const QByteArray& candidate) {
        return ::mkdirat(opened.Get(), candidate.constData(), 0700) == 0;
    });
    if (name.isEmpty())
        return;
    m_path = folder + name;
    m_folder = QFile::decodeName(m_path) + QLatin1Char('/');
}

C_RJStagingFolder::~C_RJStagingFolder()
{
    // Left recorded while something of it stays, for the next start.
    if (!m_path.isEmpty() && RemoveTree(m_folder))
        C_RJStagedFiles::Remove(m_path);
}

bool C_RJStagingFolder::Unpack(const QString& archive)
{
    return !m_folder.isEmpty() && C_RJToolUnTar().UnTar(archive, m_folder);
}

QStringList C_RJStagingFolder::Names() const
{
    if (m_folder.isEmpty())
        return {};
    return QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool C_RJStagingFolder::Put(const QList<QPair<QString, QString>>& moves)
{
    std::vector<S_Put> done;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        const QString& path = moves[i].second;
        struct stat st;
        const bool taken = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        if (taken && S_ISDIR(st.st_mode)) {
            // A folder is not a file to replace.
            errno = EISDIR;
            TakeBack(done);
            return false;
        }
        const QString kept = taken ? m_folder + QStringLiteral(".kept-") + QString::number(i) : QString();
        // The rename replaces the file at once: the place is never empty.
        if ((taken && !Keep(path, st, kept)) || !Rename(m_folder + moves[i].first, path)) {
            TakeBack(done);
            return false;
        }
        done.push_back({path, kept});
    }
    return true;
}
