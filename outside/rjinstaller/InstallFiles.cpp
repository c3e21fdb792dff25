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
bool C_InstallFiles::Read(const S_RJInstallEntry& file, QByteArray& bytes)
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
    bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return Fail("cannot read " + m_source + file.name);
    if (C_RJToolCRC().CRC(bytes, false) != file.crc)
        return Fail("bad CRC (" + m_source + file.name + ")");
    return true;
}

// Every file is read and checked before the journal that names what each
// one will be is written; each is read again to be staged, so that one file
// at a time is held in memory, and the swap stages only what the journal
// names.
bool C_InstallFiles::Apply()
{
    QList<S_RJInstallContent> contents;
    for (const S_RJInstallEntry& file : m_files) {
        if (!IsUpdateBareName(file.name) || IsSetupFileName(file.name))
            return Fail("refused name: " + file.name);
        QByteArray bytes;
        if (!Read(file, bytes)) {
            m_log(QStringLiteral("update not applied; the program folder is as before"));
            return false;
        }
        contents.append(InstallContent(file.name, bytes));
    }
    if (!m_swap.Begin(contents))
        return Fail(m_swap.Error());
    bool ok = true;
    for (const S_RJInstallEntry& file : m_files) {
        QByteArray bytes;
        ok = ok && Read(file, bytes) && (m_swap.Stage(file.name, bytes) || Fail(m_swap.Error()));
    }
    for (const S_RJInstallEntry& file : m_files)
        ok = ok && (m_swap.SwapIn(file.name) || Fail(m_swap.Error()));
    if (ok && !m_swap.Commit())
        ok = Fail(m_swap.Error());
    if (!ok) {
        m_log(m_swap.Undo(m_swap.Journal())
                  ? QStringLiteral("update not applied; the program folder is as before")
                  : QStringLiteral(
                      "update not applied; the program folder is as before but for the files named above"));
        return false;
    }
    for (const S_RJInstallEntry& file : m_files)
        m_log("applied " + file.name);
    return true;
}
