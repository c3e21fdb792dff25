#include "InstallFiles.h"

#include "base/UpdateFileName.h"
#include "data/ToolCRC.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

C_InstallFiles::C_InstallFiles(const QString& sourceFolder, const QString& programFolder,
                               const QString& installerFolder, QList<S_RJInstallEntry> files, Log log,
                               std::function<void()> beforeChange)
    : m_source(sourceFolder), m_files(std::move(files)), m_log(log),
      m_swap(programFolder, installerFolder, log, std::move(beforeChange))
{
}

bool C_InstallFiles::Fail(const QString& text)
{
    m_log(text);
    if (m_reason.isEmpty())
        m_reason = text;
    return false;
}

// The CRC is taken on the very bytes that are staged, so what goes in is
// what the updater checked.
bool C_InstallFiles::Stage(const S_RJInstallEntry& file)
{
    const int in = ::open(QFile::encodeName(m_source + file.name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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
    return m_swap.Stage(file.name, bytes) || Fail(m_swap.Error());
}

bool C_InstallFiles::Apply()
{
    QStringList names;
    for (const S_RJInstallEntry& file : m_files) {
        if (!IsUpdateBareName(file.name) || IsSetupFileName(file.name))
            return Fail("refused name: " + file.name);
        names << file.name;
    }
    if (!m_swap.Begin(names))
        return Fail(m_swap.Error());
    bool ok = true;
    for (const S_RJInstallEntry& file : m_files)
        ok = ok && Stage(file);
    for (const S_RJInstallEntry& file : m_files)
        ok = ok && (m_swap.SwapIn(file.name) || Fail(m_swap.Error()));
    if (ok && !m_swap.Commit())
        ok = Fail(m_swap.Error());
    if (!ok) {
        m_swap.Undo(m_swap.Journal());
        m_log(QStringLiteral("update not applied; the program folder is as before"));
        return false;
    }
    for (const S_RJInstallEntry& file : m_files)
        m_log("applied " + file.name);
    return true;
}
