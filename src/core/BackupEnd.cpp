/*
 * Decides what follows a finished backup: the message for the service with its notice number, the
 * text for an unusable listing, and whether the machine shuts down. The three functions keep no
 * state and work from the result code, the system error or the settings passed in.
 */
#include "core/BackupEnd.h"

#include "base/ConfigFile.h"
#include "base/Log.h"
#include "base/Translator.h"
#include "base/Utils.h"

#include <QDateTime>

#include <cerrno>

S_RJBackupEnd BackupEndOf(int result)
{
    // Ends with an open error_str=, so text appended to the message becomes its value.
    const QString error = QStringLiteral("BACKUP_ERROR_END&error_code=") + QString::number(result)
                          + QStringLiteral("&error_str=");
    switch (result) {
    case kBackupOk:
        return {QStringLiteral("BACKUP_END"), 16};
    case kBackupStartRefused:
        return {error, 39};
    case kBackupNothing:
        return {error, 26};
    case kBackupItemsFailed:
    case kBackupNoopFailed:
    case kBackupDiskOrFtp:
    case kBackupNoListing:
    case kBackupTooManyFailures:
        return {error, 22};
    case kBackupCancelled:
        return {QStringLiteral("BACKUP_USER_CANCEL&error_code=0"), 21};
    case kBackupCancelledCode1:
        return {QStringLiteral("BACKUP_END&canceled=1"), 21};
    // An unlisted result gives an empty message and notice 0.
    default:
        return {QString(), 0};
    }
}

QString ListingFailureText(const QString& folder, int error)
{
    // A full disk, an exceeded quota and a file over the size limit all read as lack of space;
    // error 0 means the listing never arrived.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return RJT::tr("Espace insuffisant dans %1 pour la liste des donnees sauvegardees").arg(folder);
    if (error != 0)
        return RJT::tr("La liste des donnees sauvegardees est inutilisable dans %1 (%2)")
            .arg(folder, SystemReason(error));
    return RJT::tr("La liste des donnees sauvegardees n'a pas pu etre recue du service");
}

bool ShutsDownAfter(int result, bool shutdownFlag, const QString& type, const C_RJConfigFile& config)
{
    // Relies on the order of the result codes: those from kBackupCancelled upwards rule out a
    // shutdown, even with the flag set.
    if (result >= kBackupCancelled)
        return false;
    if (shutdownFlag)
        return true;
    if (type != QLatin1String("10"))
        return false;
    const QStringList days = SplitEscaped(config.Get(QStringLiteral("cron_shutdown")), QLatin1Char(','));
    const QStringList schedule = SplitEscaped(config.Get(QStringLiteral("cron_schedule")), QLatin1Char(','));
    if (days.size() != 7)
        return false;
    const QDateTime date =
        QDateTime::fromString(config.Get(QStringLiteral("system_date")), QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    if (!date.isValid())
        return false;
    // Both lists start on Monday: Qt numbers Wednesday 3, so index 2 picks the third entry. The
    // day comes from the stored system_date, not from the local clock.
    const int day = date.date().dayOfWeek() - 1;
    return StringToBool(days[day]) && day < schedule.size() && schedule[day] != QLatin1String("n");
}
