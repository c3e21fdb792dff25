#pragma once

#include <QString>
#include <QtGlobal>

class C_RJConfigFile;

// Result codes of a backup run.
enum : int {
    kBackupRefused = -10, // "BACKUP_REQUEST_GO" refused or unreachable
    kBackupOk = 0,
    kBackupItemsFailed = 1,
    kBackupStartRefused = 2,
    kBackupNoopFailed = 3,
    kBackupDiskOrFtp = 4, // "BACKUP_FTP" refused, or an item lacked disk space
    kBackupNothing = 5,
    kBackupNoListing = 6,
    // "BACKUP_START" got no answer of the service's own: told as a failed listing.
    kBackupServiceFailed = kBackupNoListing,
    kBackupTooManyFailures = 7,
    kBackupCancelled = 100,
    kBackupCancelledCode1 = 101,
};

// How a run's end is told: the command word for the service ("" for none) and
// the GUI notice (0 for none).
struct S_RJBackupEnd {
    QString request;
    quint32 notice;
};
S_RJBackupEnd BackupEndOf(int result);

// Why a run has no listing of what the service holds, for the log, the
// journal and the user: a full disk names the folder that could not hold it.
// `error` is the system's error number met in `folder`, 0 when the listing
// never came from the service.
QString ListingFailureText(const QString& folder, int error);

// Whether the computer is switched off after a run: every result below 100,
// with the start command's flag, or for a scheduled run ("10") when the
// schedule's shut-down day list ("cron_shutdown", 7 entries from Monday) marks
// the day of the service's date ("system_date") and "cron_schedule" does not
// say "n" for it.
bool ShutsDownAfter(int result, bool shutdownFlag, const QString& type, const C_RJConfigFile& config);
