#pragma once

#include "base/InstallHandoff.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// What an install puts into the program folder under a bare name: the size
// and the SHA-256 (hex) of the bytes.
struct S_RJInstallContent {
    QString name; // bare
    qint64 size = 0;
    QString sha256;
};
S_RJInstallContent InstallContent(const QString& name, const QByteArray& bytes);

// Replaces files of the program folder so that each name holds its old or
// its new file at every instant: the new bytes are staged beside the target
// (".rjinst-new"), the old file is kept as a hard link or, where the file
// system has none, a copy (".rjinst-old"), and the new copy is renamed over
// the target. A journal in the Installer folder, written before the first
// change, names every file and what the install writes there, so that an
// install cut short (a kill, a power cut, a crash) can be undone, or
// finished once every file was in.
class C_RJInstallSwap {
public:
    using Log = std::function<void(const QString&)>;
    using Hook = std::function<void()>;

    // Both folders end with '/'. `beforeChange`, when given, runs before each
    // change to the program folder or the journal.
    C_RJInstallSwap(QString programFolder, QString installerFolder, Log log, Hook beforeChange = {});

    // Writes the journal of an install of these files, with the size and
    // checksum of each. False, with nothing changed, when a target is neither
    // a regular file nor absent or the journal cannot be written.
    bool Begin(const QList<S_RJInstallContent>& files);
    // Writes the new bytes beside the target and flushes them to disk, with
    // the replaced file's mode (a new file is a program: 0700). False, with
    // nothing written, when they are not what the journal names.
    bool Stage(const QString& name, const QByteArray& bytes);
    // Keeps the old file, then renames the staged copy over it.
    bool SwapIn(const QString& name);
    // Records that every file is in, then drops the kept old files.
    bool Commit();

    const S_RJInstallJournal& Journal() const { return m_journal; }
    // The first failure, for the caller to log.
    QString Error() const { return m_error; }

    // Puts every old file back and removes what the install added and
    // staged, as far as the journal's install got. A name that does not hold
    // what the journal says the install wrote there (or a journal that does
    // not say) keeps its file, and the log says why. True when the program
    // folder is as before. Safe to run again.
    bool Undo(const S_RJInstallJournal& journal);
    // Removes the kept old files and any staged copy.
    void Finish(const S_RJInstallJournal& journal);

private:
    bool Fail(const QString& text);
    bool WriteJournal();
    bool KeepOld(const QString& target, const QString& old);
    // The journal's entry of the name, or null.
    const S_RJJournalEntry* Entry(const QString& name) const;
    // Whether the target holds what the install wrote there; logs why not.
    bool HoldsWritten(const S_RJJournalEntry& file);
    void BeforeChange();
    void SyncProgramFolder();
    QString Target(const QString& name) const { return m_program + name; }

    QString m_program;
    QString m_installer;
    Log m_log;
    Hook m_beforeChange;
    S_RJInstallJournal m_journal;
    QString m_error;
};

// At the program's start, with its instance lock held: an install whose
// journal is still there was cut short. It is finished when every file was
// in and undone otherwise (a name that does not hold what the journal says
// the install wrote keeps its file); then nothing of it is left but its
// result, the installer's own when it wrote one, else "applied" or "failed"
// with the reason "interrupted". Logs to the program folder's
// "InstallLog.log".
void RecoverInterruptedInstall(const QString& programFolder);
