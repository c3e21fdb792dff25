#pragma once

#include "app/Module.h"
#include "base/DisplayLabels.h"
#include "core/CoreState.h"
#include "core/PlannedBackup.h"

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class C_RJAppCenter;
class C_RJConfigFile;
class I_RJConnect;
class I_RJConnectConfig;
class I_RJCoreParts;
class I_RJDispatch;
class I_RJScheduler;
class I_RJUpdateAction;
class QCoreApplication;

// The core half of the program: settings, scheduler, dispatcher with one
// prototype action per command id, the link end towards the GUI and the
// update checker. It creates the application centre, so names, folders and
// the logger exist from its construction on. One per process: it registers
// itself as the engine's core state while it exists.
class C_RJCore : public I_RJModule, public I_RJCoreState {
public:
    C_RJCore(QCoreApplication* app, std::unique_ptr<I_RJCoreParts> parts);
    ~C_RJCore() override;
    C_RJCore(const C_RJCore&) = delete;
    C_RJCore& operator=(const C_RJCore&) = delete;

    bool ModuleInit(C_RJLaunchEvent* event) override;
    int ModuleRun() override;
    bool ModuleShut() override;

    // The core's current link configuration; the entry point swaps it with the GUI's.
    static I_RJConnectConfig* GetConnectConfig();
    static void SetConnectConfig(I_RJConnectConfig* config);

    // Nothing before ModuleInit created the update action.
    void CheckUpdateNow() override;
    bool IsUserInstalled() const override;

    C_RJConfigFile& GetConfig() override { return *m_config; }
    C_RJConfigFile& GetUserFolders() { return *m_userFolders; }
    I_RJCoreParts& GetParts() { return *m_parts; }
    I_RJScheduler* GetSchedulerObject() const { return m_scheduler; }
    I_RJConnect* GetLink() const { return m_link; }
    bool IsInProcess() const override { return m_inProcess; }

    // Copies in and out under the planned backup's own lock, which nothing else holds.
    QDateTime NextBackupTime() const override;
    void SetNextBackupTime(const QDateTime& time);
    bool ChangeNextBackup(const std::function<void(QDateTime& next)>& change) override;
    void ComputeNextBackup() override;
    void BackupStarted() override;
    bool IsBackupOwed() const override;
    bool IsBackupMissed() const override;

    // The display labels change on action threads: copies under a lock.
    C_RJDisplayLabels GetDisplayLabels() const override;
    void SetDisplayLabels(const C_RJDisplayLabels& labels) override;

    void RunUpdateInstaller(bool withGui) override;

private:
    void RegisterActions();
    void BuildLink();

    C_RJDisplayLabels m_labels;
    std::unique_ptr<C_RJConfigFile> m_config;        // the program folder's "config.cfg"
    std::unique_ptr<C_RJConfigFile> m_userFolders;   // the program folder's "bdat.lhc"
    C_RJPlannedBackup m_plannedBackup;
    bool m_inProcess = false;
    I_RJDispatch* m_dispatch = nullptr;
    I_RJConnectConfig* m_linkConfig = nullptr;
    I_RJConnect* m_link = nullptr;
    I_RJScheduler* m_scheduler = nullptr;
    I_RJUpdateAction* m_updateAction = nullptr;

    mutable QMutex m_textMutex;                      // guards the labels
    std::unique_ptr<I_RJCoreParts> m_parts;
    std::unique_ptr<C_RJAppCenter> m_center;
    bool m_threadsLeft = false;                      // Shut left an action thread running
};
