#include "InstallFiles.h"

#include "InstallerConfig.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kNewSuffix(".rjinst-new");
const QLatin1String kOldSuffix(".rjinst-old");

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QString ErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool IsSetupName(const QString& name)
{
    return name.startsWith(QLatin1String("setup")) && name.endsWith(QLatin1String(".exe"));
}

} // namespace

C_InstallFiles::C_InstallFiles(const QString& sourceFolder, const QString& programFolder, Log log)
    : m_source(sourceFolder), m_program(programFolder), m_log(std::move(log))
{
}

QStringList C_InstallFiles::Candidates() const
{
    QStringList names;
    const QStringList entries =
        QDir(m_source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        struct stat st;
        if (::lstat(Native(m_source + name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            m_log("skipped (not a regular file): " + name);
            continue;
        }
        if (!IsBareFileName(name) || name.startsWith(QLatin1Char('.'))) {
            m_log("skipped (name): " + name);
            continue;
        }
        if (IsSetupName(name))
            continue;   // run by the update itself, never installed
        names << name;
    }
    return names;
}

// A full copy beside the target, with the replaced file's mode (a new file is
// a program: 0700), flushed to disk before anything is renamed.
bool C_InstallFiles::Stage(const QString& name)
{
    QFile source(m_source + name);
    if (!source.open(QIODevice::ReadOnly)) {
        m_log("cannot read " + source.fileName());
        return false;
    }
    const QByteArray bytes = source.readAll();
    struct stat st;
    const QString target = m_program + name;
    const mode_t mode = ::lstat(Native(target).constData(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                                                                                            : 0700;
    const int fd = ::open(Native(target + kNewSuffix).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    const bool ok = fd >= 0 && ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!ok)
        m_log("cannot write " + target + kNewSuffix + " : " + ErrorText());
    if (fd >= 0)
        ::close(fd);
    return ok;
}

bool C_InstallFiles::SwapIn(const QString& name, QList<Swap>& done)
{
    const QByteArray target = Native(m_program + name);
    struct stat st;
    Swap swap{name, false};
    if (::lstat(target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            m_log("target is not a regular file: " + m_program + name);
            return false;
        }
        if (::rename(target.constData(), Native(m_program + name + kOldSuffix).constData()) != 0) {
            m_log("cannot keep " + m_program + name + " : " + ErrorText());
            return false;
        }
        swap.replaced = true;
    }
    done << swap;
    if (::rename(Native(m_program + name + kNewSuffix).constData(), target.constData()) != 0) {
        m_log("cannot rename into " + m_program + name + " : " + ErrorText());
        return false;
    }
    return true;
}

void C_InstallFiles::Restore(const QList<Swap>& done, const QStringList& names)
{
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        const QByteArray target = Native(m_program + it->name);
        if (it->replaced)
            ::rename(Native(m_program + it->name + kOldSuffix).constData(), target.constData());
        else
            ::unlink(target.constData());
    }
    for (const QString& name : names)
        ::unlink(Native(m_program + name + kNewSuffix).constData());
}

bool C_InstallFiles::Apply()
{
    const QStringList names = Candidates();
    bool ok = true;
    for (const QString& name : names)
        ok = ok && Stage(name);
    QList<Swap> done;
    for (const QString& name : names)
        ok = ok && SwapIn(name, done);
    if (!ok) {
        Restore(done, names);
        SyncFolder(m_program);
        m_log(QStringLiteral("update not applied; the program folder is as before"));
        return false;
    }
    for (const Swap& swap : done) {
        if (swap.replaced)
            ::unlink(Native(m_program + swap.name + kOldSuffix).constData());
        ::unlink(Native(m_source + swap.name).constData());
        m_log("applied " + swap.name);
    }
    SyncFolder(m_program);
    SyncFolder(m_source);
    return true;
}
