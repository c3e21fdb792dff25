#include "app/ReportManager.h"

// Problem reports need the gzip tool and the HTTP client; until they are
// wired in, a report request is only noted in the log.
void C_RJReportManager::SendLog(const QString& /*folder*/, const QString& /*address*/)
{
    if (GetLevel() >= 1)
        Log(QStringLiteral("-Error-C_RJReportManager::SendLog() > problem reports are not available"), 1);
}
