/*
 * Carries out a journaled replacement of program files and, at a later start, repairs one that
 * stopped midway. The order is Begin(), then Stage() and SwapIn() for each name, then Commit();
 * Stage() refuses a name that Begin() did not record. These steps share m_journal, whereas Undo()
 * and Finish() take the journal as an argument, so that recovery can hand them one parsed from
 * disk. The committed flag in that journal decides between the two. Failures of the install steps
 * are kept in m_error, while Undo() reports through the log callback.
 */
#include "app/InstallSwap.h"

#include "app/RunProgram.h"
#include "base/ReportFile.h"
#include "base/Utils.h"
#include "platform/AtomicFile.h"
#include "platform/FdIO.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kNewSuffix(".rjinst-new");
const QLatin1String kOldSuffix(".rjinst-old");
constexpr QCryptographicHash::Algorithm kChecksum = QCryptographicHash::Sha256;
// 1048576 bytes, the most that recovery reads of a journal or a result, however large a damaged
// file is.
constexpr qint64 kMaxReadBytes = 1 << 20;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QString ErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Uses lstat(), so a dangling symbolic link still counts as existing.
bool Exists(const QString& path)
{
    struct stat st;
    return ::lstat(Native(path).constData(), &st) == 0;
}

// The mode of the regular file at `path`, or `fallback` when there is none.
mode_t ModeOf(const QString& path, mode_t fallback)
{
    struct stat st;
    return ::lstat(Native(path).constData(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : fallback;
}

// The whole file on disk before anything relies on it.
bool WriteSynced(const QString& path, const QByteArray& bytes, mode_t mode)
{
    // O_NOFOLLOW makes the open fail on a symbolic link at this name. The fchmod() below is needed
    // because open() applies the umask to the mode and ignores it for a file that already exists.
    const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    const bool ok = fd >= 0 && ::fchmod(fd, mode) == 0 && plat::WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close() may change errno, and callers build their message from it through ErrorText().
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return ok;
}

// Whether `path` is a regular file (not a link) of these size and checksum.
bool HoldsBytes(const QString& path, qint64 size, const QString& sha256)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it on every return; until then
    // it has to be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // Asks the open descriptor, not the path, so the size and type belong to the very file that is
    // hashed below.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != size)
        return false;
    QCryptographicHash hash(kChecksum);
    return hash.addData(&file) && QString::fromLatin1(hash.result().toHex()) == sha256;
}

QByteArray ReadAtMost(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

} // namespace

S_RJInstallContent InstallContent(const QString& name, const QByteArray& bytes)
{
    return {name, bytes.size(), QString::fromLatin1(QCryptographicHash::hash(bytes, kChecksum).toHex())};
}

C_RJInstallSwap::C_RJInstallSwap(QString programFolder, QString installerFolder, Log log, Hook beforeChange)
    : m_program(std::move(programFolder)), m_installer(std::move(installerFolder)), m_log(std::move(log)),
      m_beforeChange(std::move(beforeChange))
{
}

// Keeps the first text only, since later failures tend to follow from it. The constant false lets
// callers write "return Fail(...)" or "step || Fail(...)".
bool C_RJInstallSwap::Fail(const QString& text)
{
    if (m_error.isEmpty())
        m_error = text;
    return false;
}

void C_RJInstallSwap::BeforeChange()
{
    if (m_beforeChange)
        m_beforeChange();
}

// Flushes the folder's entries: fsync() on a file covers its contents, but not the renames and
// unlinks made around it.
void C_RJInstallSwap::SyncProgramFolder()
{
    plat::SyncFolder(Native(m_program));
}

bool C_RJInstallSwap::WriteJournal()
{
    BeforeChange();
    const QString path = m_installer + kInstallJournalFile;
    return plat::WriteFileAtomically(path, FormatInstallJournal(m_journal))
           || Fail("cannot write " + path + " : " + ErrorText());
}

bool C_RJInstallSwap::Begin(const QList<S_RJInstallContent>& files)
{
    // Starts from an empty, uncommitted journal, so nothing of an earlier Begin() on this object
    // carries over.
    m_journal = {};
    for (const S_RJInstallContent& file : files) {
        struct stat st;
        const bool exists = ::lstat(Native(Target(file.name)).constData(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode))
            return Fail("target is not a regular file: " + Target(file.name));
        // Whether the target exists is recorded now, before any change. SwapIn() later keeps an
        // old file only if this is set, and Undo() uses it to choose between putting a file back
        // and deleting an added one.
        m_journal.files.append({file.name, exists, file.size, file.sha256});
    }
    return WriteJournal();
}

// The result points into m_journal.files, so it must not be held across a Begin(), which replaces
// that list.
const S_RJJournalEntry* C_RJInstallSwap::Entry(const QString& name) const
{
    const auto entry = std::find_if(m_journal.files.cbegin(), m_journal.files.cend(),
                                    [&name](const S_RJJournalEntry& file) { return file.name == name; });
    return entry == m_journal.files.cend() ? nullptr : &*entry;
}

// Recovery trusts a file only as the journal describes it: nothing else is
// staged.
bool C_RJInstallSwap::Stage(const QString& name, const QByteArray& bytes)
{
    const S_RJJournalEntry* entry = Entry(name);
    const S_RJInstallContent content = InstallContent(name, bytes);
    if (!entry || entry->size != content.size || entry->sha256 != content.sha256)
        return Fail("not the file the install journal names: " + name);
    BeforeChange();
    const QString copy = Target(name) + kNewSuffix;
    // The mode is taken from the current target, because the rename in SwapIn() brings the staged
    // file's own mode along.
    return WriteSynced(copy, bytes, ModeOf(Target(name), 0700))
           || Fail("cannot write " + copy + " : " + ErrorText());
}

// A hard link costs nothing and cannot be torn; a copy is flushed before the
// target is replaced, so a kept copy is always whole when it is needed.
bool C_RJInstallSwap::KeepOld(const QString& target, const QString& old)
{
    ::unlink(Native(old).constData());
    // link() fails on an existing name, hence the unlink before it. Both names then share one
    // inode, and renaming over the target later replaces only that name, so the old bytes stay
    // reachable under the other.
    if (::link(Native(target).constData(), Native(old).constData()) == 0)
        return true;
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after a read error, so the error state is checked before
    // a short copy could pass for the old file.
    return file.error() == QFileDevice::NoError && WriteSynced(old, bytes, ModeOf(target, 0700));
}

bool C_RJInstallSwap::SwapIn(const QString& name)
{
    const QString target = Target(name);
    const S_RJJournalEntry* entry = Entry(name);
    if (entry && entry->replaces) {
        BeforeChange();
        if (!KeepOld(target, target + kOldSuffix))
            return Fail("cannot keep " + target + " : " + ErrorText());
    }
    // The staged copy lies in the target's own folder, so rename() replaces the target in one
    // step. Its disappearance under the staged name is also what tells Undo() that the swap took
    // place.
    BeforeChange();
    if (::rename(Native(target + kNewSuffix).constData(), Native(target).constData()) != 0)
        return Fail("cannot rename into " + target + " : " + ErrorText());
    return true;
}

bool C_RJInstallSwap::Commit()
{
    // The renames must be on disk before the journal says committed; otherwise a power cut could
    // leave a committed journal beside targets that still hold old files, and recovery would drop
    // the kept copies.
    SyncProgramFolder();
    m_journal.committed = true;
    if (!WriteJournal()) {
        // The journal in memory goes back to uncommitted, so Journal() still describes an install
        // that can be undone.
        m_journal.committed = false;
        return false;
    }
    Finish(m_journal);
    return true;
}

// Missing names are no error to unlink(), so this can run again after being cut short.
void C_RJInstallSwap::Finish(const S_RJInstallJournal& journal)
{
    for (const S_RJJournalEntry& file : journal.files) {
        BeforeChange();
        ::unlink(Native(Target(file.name) + kOldSuffix).constData());
        ::unlink(Native(Target(file.name) + kNewSuffix).constData());
    }
    SyncProgramFolder();
}

// The journal may be stale, damaged or not the installer's: a file goes or is
// put back only over the very bytes the install wrote.
bool C_RJInstallSwap::HoldsWritten(const S_RJJournalEntry& file)
{
    const QString target = Target(file.name);
    // Without a checksum there is nothing to compare with, so the file is treated as not the
    // install's.
    if (file.sha256.isEmpty()) {
        m_log("-Error-the install journal does not say what was written to " + target + "; it is left as it is");
        return false;
    }
    if (!HoldsBytes(target, file.size, file.sha256)) {
        m_log("-Error-" + target + " is not the file the install wrote; it is left as it is");
        return false;
    }
    return true;
}

// A staged copy still there means its target was never replaced; once it is
// gone, the target holds the new file and the kept old one goes back. A
// replaced file found missing gets its kept old one back: nothing is
// overwritten.
bool C_RJInstallSwap::Undo(const S_RJInstallJournal& journal)
{
    bool undone = true;
    // Walks the files in reverse, so the last one listed is undone first.
    for (auto it = journal.files.crbegin(); it != journal.files.crend(); ++it) {
        const QString target = Target(it->name);
        const QByteArray staged = Native(target + kNewSuffix);
        const QByteArray old = Native(target + kOldSuffix);
        // For a replaced "app", a stop before the rename leaves "app.rjinst-new" and the old
        // "app", so only the helper files go. A stop after it leaves the new "app" and
        // "app.rjinst-old", which is renamed back. With neither helper file, the name was not
        // reached and is skipped.
        if (Exists(target + kNewSuffix)) {
            ::unlink(staged.constData());
            ::unlink(old.constData());
        } else if (Exists(it->replaces ? target + kOldSuffix : target)) {
            // The check applies only to a target that exists. One failed name clears the result,
            // but the loop goes on with the others.
            if (Exists(target) && !HoldsWritten(*it)) {
                undone = false;
            } else if (!it->replaces) {
                ::unlink(Native(target).constData());
            } else if (::rename(old.constData(), Native(target).constData()) != 0) {
                m_log("-Error-cannot put back " + target + " : " + ErrorText());
                undone = false;
            }
        }
    }
    SyncProgramFolder();
    return undone;
}

void RecoverInterruptedInstall(const QString& programFolder)
{
    const QString installer = programFolder + QStringLiteral("Installer/");
    const QString journalPath = installer + kInstallJournalFile;
    // No journal means nothing to recover, so an ordinary start returns before the log file object
    // is created.
    if (!Exists(journalPath))
        return;
    C_RJReportFile logFile(programFolder + QStringLiteral("InstallLog.log"), 4, false);
    const auto log = [&logFile](const QString& text) { logFile.Write(kProgramName + " > " + text); };
    C_RJInstallSwap swap(programFolder, installer, log);
    // Stays "interrupted" after an undo or an unreadable journal; only a committed journal or an
    // existing result file changes it.
    S_RJInstallResult outcome{false, kInstallInterrupted};
    const std::optional<S_RJInstallJournal> journal = ParseInstallJournal(ReadAtMost(journalPath, kMaxReadBytes));
    if (!journal) {
        log("-Error-unreadable " + journalPath + "; the files of the install are left as they are");
    } else if (journal->committed) {
        swap.Finish(*journal);
        outcome = {true, QString()};
        log(QStringLiteral("an interrupted install was finished: every file was in"));
    } else if (swap.Undo(*journal)) {
        log(QStringLiteral("-Error-an interrupted install was undone; the program folder is as before"));
    } else {
        log(QStringLiteral("-Error-an interrupted install was undone but for the files named above"));
    }
    // What the installer itself wrote before it was cut short stands.
    const QString resultPath = installer + kInstallResultFile;
    if (Exists(resultPath))
        outcome = ParseInstallResult(ReadAtMost(resultPath, kMaxReadBytes));
    // Reached from every branch above, even when the undo was partial or the journal could not be
    // parsed.
    if (!EndInstall(installer, outcome))
        log("-Error-cannot write " + resultPath);
}
