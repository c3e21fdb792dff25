#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The two files through which the updater and the installer program speak,
// both in the Installer folder beside "installer.cfg".

// The folder that holds one update's checked files until the installer
// applies them.
extern const QLatin1String kInstallFilesFolder;
// The files of one update that the installer is to put into the program
// folder, each with the CRC-32 text it was checked against: one UTF-8 line
// per file, "$XXXXXXXX <name>". The installer applies these and no others.
extern const QLatin1String kInstallListFile;
// The installer's outcome, read by the program at its next start: "applied",
// or "failed" followed by a line with the reason.
extern const QLatin1String kInstallResultFile;
// The installer's record of an install under way, written before its first
// change to the program folder and removed last: while it is there, the
// program's start undoes or finishes the install.
extern const QLatin1String kInstallJournalFile;
// The reason given for an install that the program's start found cut short.
extern const QLatin1String kInstallInterrupted;

struct S_RJInstallEntry {
    QString name;
    QString crc;
    bool operator==(const S_RJInstallEntry& other) const { return name == other.name && crc == other.crc; }
};

// Removes one update's files and their list from `installerFolder`: a copy
// that was never installed must not pass for installed at the next check.
void DiscardInstallFiles(const QString& installerFolder);

QByteArray FormatInstallList(const QList<S_RJInstallEntry>& entries);
// Nothing when a line is not a CRC text and a name the update rule allows,
// or a name comes twice: a damaged list applies nothing.
std::optional<QList<S_RJInstallEntry>> ParseInstallList(const QByteArray& bytes);

// One file of an install under way: whether it replaces a file of the
// program folder or adds one, and what the install puts under its name (the
// size and the SHA-256 of the bytes), so that undoing the install touches a
// file only while it is that one. A journal of the earlier form names the
// file alone: `sha256` is then empty and nothing is known of the file.
struct S_RJJournalEntry {
    QString name;
    bool replaces = false;
    qint64 size = 0;
    QString sha256; // 64 lower-case hex digits, or empty
    bool operator==(const S_RJJournalEntry& other) const
    {
        return name == other.name && replaces == other.replaces && size == other.size && sha256 == other.sha256;
    }
};

// "swapping" or "committed" (every file is in: what is left is to drop the
// old copies), then one UTF-8 line per file: "replace " or "add ", the name,
// ':', the size in decimal, ':' and the SHA-256 (a name holds no ':'); the
// earlier form ends with the name.
struct S_RJInstallJournal {
    bool committed = false;
    QList<S_RJJournalEntry> files;
};

QByteArray FormatInstallJournal(const S_RJInstallJournal& journal);
// Nothing when a line is not as written above (a size in its shortest form),
// a name breaks the update rule or comes twice.
std::optional<S_RJInstallJournal> ParseInstallJournal(const QByteArray& bytes);

struct S_RJInstallResult {
    bool applied = false;
    QString reason; // one line, without control characters
};

QByteArray FormatInstallResult(const S_RJInstallResult& result);
// Anything but a well-formed "applied" counts as failed; an unreadable
// reason is given as such.
S_RJInstallResult ParseInstallResult(const QByteArray& bytes);

// Ends an install: leaves its outcome for the program's next start, then
// removes its files, its list and, last, its journal. False when the outcome
// could not be written.
bool EndInstall(const QString& installerFolder, const S_RJInstallResult& result);
