/*
 * Brings up a core module in process on the folders that BenchService prepared, stores the keys
 * and the service's addresses in its configuration, and runs single actions to their end. The
 * service must have been started first, because its address and its program folder are used in the
 * constructor. Select() replaces the list of folders that a later backup through Run() works from.
 */
#include "BenchCore.h"

#include "BenchService.h"
#include "BenchUtil.h"
#include "app/Module.h"
#include "app_core/Core.h"
#include "base/Command.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "core/Action.h"
#include "core/CoreParts.h"
#include "net/BackNet.h"
#include "support/NoEngineParts.h"

#include <QDir>
#include <QFile>

BenchCore::BenchCore(const BenchService& service, const QString& key1, const QString& key2)
{
    QFile::copy(QStringLiteral(SV_RJTAR_FILE), service.Home() + "libRJTar.so");
    m_core = std::make_unique<C_RJCore>(nullptr, std::make_unique<NoEngineParts>());
    C_RJLaunchEvent launch(C_RJLaunchEvent::IN_PROCESS);
    m_core->ModuleInit(&launch);
    C_RJConfigFile& settings = m_core->GetConfig();
    settings.Set("clef1", key1);
    settings.Set("clef2", key2);
    settings.Set("url_cgi_gonogo", service.Url("/cgi/gonogo.cgi"));
    settings.Set("url_update", service.Url("/echo"));
    settings.Set("url_stats", service.Url("/cgi/stats.cgi"));
    // Lets a run compare one preparing thread or restore lane with several.
    if (qEnvironmentVariableIsSet("SOLVANTA_BENCH_THREADS"))
        settings.Set("backup_threads", qEnvironmentVariable("SOLVANTA_BENCH_THREADS"));
    settings.Save(true);
    ApplyNetworkSettings(false);
    I_RJAppCenter& center = *GetAppCenter();
    // Select() writes into the user data folder, and opening a file for writing does not create a
    // missing parent.
    for (const QString& folder : {center.GetUserDataPath(), center.GetTmpPath(), center.GetBackupPath(),
                                  center.GetLogsPath()})
        QDir().mkpath(folder);
}

// Defined here because unique_ptr needs the complete C_RJCore to delete it, and the header only
// forward-declares it.
BenchCore::~BenchCore() = default;

QString BenchCore::DataFolder() const
{
    return GetAppCenter()->GetUserDataPath();
}

void BenchCore::Select(const QStringList& folders) const
{
    // Four bytes open the file, then comes one line per folder: /a/b/ becomes 0|0|/a/b/.
    QByteArray text("RJ\x01\x01");
    for (const QString& folder : folders)
        text += "0|0|" + folder.toUtf8() + "\n";
    WriteFile(DataFolder() + "dossiers.txt", text);
}

bool BenchCore::Run(const C_RJCommand& start) const
{
    std::unique_ptr<I_RJAction> prototype(C_RJCoreParts().NewPrototype(start.GetId()));
    if (!prototype)
        return false;
    std::unique_ptr<I_RJAction> action(prototype->Clone());
    C_RJCommand command(start.GetBuffer(), start.GetSize());
    action->Start(&command, nullptr);
    // The action and its command are locals, so the wait has to come before they go out of scope.
    return action->wait();
}
