/*
 * Replaces a group of files by renames that can be undone. The constructor makes a temporary
 * folder, files are staged there by Unpack or through Folder(), and Put swaps them into their
 * places one by one. Each old file is moved into the same folder first, so a failure can move it
 * back. What is still there when the object goes is deleted with the folder.
 */
#include "mail/StagedFiles.h"

#include "data/ToolTar.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool Rename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A file put in place, and where the one it replaced waits meanwhile ("" when
// its place was empty).
struct S_Put {
    QString path;
    QString replaced;
};

void TakeBack(const std::vector<S_Put>& done)
{
    // The renames below may change errno, and the caller of Put must see the reason of the first
    // failure.
    const int error = errno;
    // Last put, first undone: if two moves name the same path, the second set aside the first
    // one's file, and only this order ends with the original.
    for (auto put = done.rbegin(); put != done.rend(); ++put) {
        if (put->replaced.isEmpty())
            ::unlink(QFile::encodeName(put->path).constData());
        else
            Rename(put->replaced, put->path);
    }
    errno = error;
}

} // namespace

// The name is joined to `beside` as it stands, so `beside` must end with '/' for the folder to lie
// inside it. QTemporaryDir replaces the X's with a unique ending.
C_RJStagedFiles::C_RJStagedFiles(const QString& beside) : m_dir(beside + QStringLiteral(".sv-staged-XXXXXX"))
{
    if (m_dir.isValid())
        m_folder = m_dir.path() + QLatin1Char('/');
}

bool C_RJStagedFiles::Unpack(const QString& archive)
{
    return !m_folder.isEmpty() && C_RJToolUnTar().UnTar(archive, m_folder);
}

QStringList C_RJStagedFiles::Names() const
{
    if (m_folder.isEmpty())
        return {};
    // Hidden is needed for staged names that begin with a dot.
    return QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool C_RJStagedFiles::Put(const QList<QPair<QString, QString>>& moves)
{
    std::vector<S_Put> done;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        const QString& path = moves[i].second;
        struct stat st;
        // lstat does not follow links, so a link at the place, even a dangling one, is itself set
        // aside and its target stays untouched.
        const bool taken = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        if (taken && S_ISDIR(st.st_mode)) {
            // A folder would be moved away with everything in it.
            errno = EISDIR;
            TakeBack(done);
            return false;
        }
        // The file there waits in the private folder until all are put.
        const QString replaced = taken ? m_folder + QStringLiteral(".replaced-") + QString::number(i) : QString();
        if (taken && !Rename(path, replaced)) {
            TakeBack(done);
            return false;
        }
        if (!Rename(m_folder + moves[i].first, path)) {
            const int error = errno;
            // This file is not in `done` yet, so TakeBack would miss it and its old file must
            // return here.
            if (taken)
                Rename(replaced, path);
            errno = error;
            TakeBack(done);
            return false;
        }
        done.push_back({path, replaced});
    }
    return true;
}
