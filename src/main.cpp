#include "app/Header.h"
#include "app/Log.h"
#include "app/ReportFile.h"
#include "app/ReportManager.h"
#include "app/Utils.h"
#include "platform/ProgramFolder.h"

#include <solvanta_build_settings.h>

int main()
{
    const QString logFolder = plat::ProgramFolder() + QStringLiteral("Log/");
    MkPath(logFolder);
    C_RJReportManager logger;
    C_RJReportFile coreLog(logFolder + QStringLiteral("Core.log"), 4, false);
    logger.SetId(GetFrameHeader(), QString());
    logger.AddReporter(&coreLog);
    SetProcessLogger(&logger);
    LogText(2, QStringLiteral("Starting RJBack version " SOLVANTA_VERSION_TEXT));
    SetProcessLogger(nullptr);
    return 0;
}
