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

struct S_RJInstallResult {
    bool applied = false;
    QString reason; // one line, without control characters
};

QByteArray FormatInstallResult(const S_RJInstallResult& result);
// Anything but a well-formed "applied" counts as failed; an unreadable
// reason is given as such.
S_RJInstallResult ParseInstallResult(const QByteArray& bytes);
