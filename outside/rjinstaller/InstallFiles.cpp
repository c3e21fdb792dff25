#include "InstallFiles.h"

#include "base/UpdateFileName.h"
#include "data/ToolCRC.h"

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

} // namespace

C_InstallFiles::C_InstallFiles(const QString& sourceFolder, const QString& programFolder,
                               QList<S_RJInstallEntry> files, Log log)
    : m_source(sourceFolder), m_program(programFolder), m_files(std::move(files)), m_log(std::move(log))
{
}

bool C_InstallFiles::Fail(const QString& text)
{
    m_log(text);
    if (m_reason.isEmpty())
        m_reason = text;
    return false;
}

// A full copy beside the target, with the replaced file's mode (a new file is
// a program: 0700), flushed to disk before anything is renamed. The CRC is
// taken on the very bytes that are written, so what goes in is what the
// updater checked.
bool C_InstallFiles::Stage(const S_RJInstallEntry& file)
{
    if (!IsUpdateBareName(file.name) || IsSetupFileName(file.name))
        return Fail("refused name: " + file.name);
    const int in = ::open(Native(m_source + file.name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0)
            ::close(in);
        return Fail("not a regular file: " + m_source + file.name);
    }
    QFile source;
    if (!source.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(in);
        return Fail("cannot read " + m_source + file.name);
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return Fail("cannot read " + m_source + file.name);
    if (C_RJToolCRC().CRC(bytes, false) != file.crc)
        return Fail("bad CRC (" + m_source + file.name + ")");
    const QString target = m_program + file.name;
    const mode_t mode = ::lstat(Native(target).constData(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                                                                                            : 0700;
    const int fd = ::open(Native(target + kNewSuffix).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    const bool ok = fd >= 0 && ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const QString error = ok ? QString() : ErrorText();
    if (fd >= 0)
        ::close(fd);
    return ok || Fail("cannot write " + target + kNewSuffix + " : " + error);
}

bool C_InstallFiles::SwapIn(const QString& name, QList<Swap>& done)
{
    const QByteArray target = Native(m_program + name);
    struct stat st;
    Swap swap{name, false};
    if (::lstat(target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return Fail("target is not a regular file: " + m_program + name);
        }
        if (::rename(target.constData(), Native(m_program + name + kOldSuffix).constData()) != 0) {
            return Fail("cannot keep " + m_program + name + " : " + ErrorText());
        }
        swap.replaced = true;
    }
    done << swap;
    if (::rename(Native(m_program + name + kNewSuffix).constData(), target.constData()) != 0) {
        return Fail("cannot rename into " + m_program + name + " : " + ErrorText());
    }
    return true;
}

void C_InstallFiles::Restore(const QList<Swap>& done)
{
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        const QByteArray target = Native(m_program + it->name);
        if (it->replaced)
            ::rename(Native(m_program + it->name + kOldSuffix).constData(), target.constData());
        else
            ::unlink(target.constData());
    }
    for (const S_RJInstallEntry& file : m_files)
        ::unlink(Native(m_program + file.name + kNewSuffix).constData());
}

bool C_InstallFiles::Apply()
{
    bool ok = true;
    for (const S_RJInstallEntry& file : m_files)
        ok = ok && Stage(file);
    QList<Swap> done;
    for (const S_RJInstallEntry& file : m_files)
        ok = ok && SwapIn(file.name, done);
    if (!ok) {
        Restore(done);
        SyncFolder(m_program);
        m_log(QStringLiteral("update not applied; the program folder is as before"));
        return false;
    }
    for (const Swap& swap : done) {
        if (swap.replaced)
            ::unlink(Native(m_program + swap.name + kOldSuffix).constData());
        m_log("applied " + swap.name);
    }
    SyncFolder(m_program);
    return true;
}
