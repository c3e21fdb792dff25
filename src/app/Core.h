#pragma once

#include "app/DisplayLabels.h"
#include "app/Module.h"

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
// the logger exist from its construction on. One per process (GetCore).
class C_RJCore : public I_RJModule {
public:
    static constexpr const char* VERSION = "4.0.6.1199";
    static constexpr const char* RELEASE_ID = "KTPR7HV4_0_0";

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

    // Runs the update check now on the caller's thread; nothing before
    // ModuleInit created the update action.
    void CheckUpdateNow();
    // True when the user's and the service's certificate files all exist.
    bool IsUserInstalled() const;

    C_RJConfigFile& GetConfig() { return *m_config; }
    C_RJConfigFile& GetUserFolders() { return *m_userFolders; }
    I_RJCoreParts& GetParts() { return *m_parts; }
    I_RJScheduler* GetSchedulerObject() const { return m_scheduler; }
    I_RJConnect* GetLink() const { return m_link; }
    bool IsInProcess() const { return m_inProcess; }

    // Invalid when no backup is planned. Copies in and out under the
    // next-backup mutex, which nothing else holds.
    QDateTime NextBackupTime() const;
    void SetNextBackupTime(const QDateTime& time);
    // Reads and changes a planned next-backup time in one step under the
    // mutex; false, without calling `change`, when none is planned. `change`
    // must not call out of the core.
    bool ChangeNextBackup(const std::function<void(QDateTime& next)>& change);
    void ComputeNextBackup();

    // The service's current action number and the display labels change on
    // action threads: copies under a lock.
    QString GetActionNumber() const;
    void SetActionNumber(const QString& number);
    C_RJDisplayLabels GetDisplayLabels() const;
    void SetDisplayLabels(const C_RJDisplayLabels& labels);

private:
    void RegisterActions();
    void BuildLink();

    C_RJDisplayLabels m_labels;
    std::unique_ptr<C_RJConfigFile> m_config;        // the program folder's "config.cfg"
    std::unique_ptr<C_RJConfigFile> m_userFolders;   // the program folder's "bdat.lhc"
    QDateTime m_nextBackup;
    mutable QMutex m_nextBackupMutex;
    QString m_actionNumber;
    bool m_inProcess = false;
    I_RJDispatch* m_dispatch = nullptr;
    I_RJConnectConfig* m_linkConfig = nullptr;
    I_RJConnect* m_link = nullptr;
    I_RJScheduler* m_scheduler = nullptr;
    I_RJUpdateAction* m_updateAction = nullptr;

    mutable QMutex m_textMutex;                      // guards the labels and the action number
    std::unique_ptr<I_RJCoreParts> m_parts;
    std::unique_ptr<C_RJAppCenter> m_center;
    bool m_threadsLeft = false;                      // Shut left an action thread running
};

C_RJCore* GetCore();

// Sets the next-backup time from "cron_config" (minutes from now); nothing
// without the core module.
void ComputeNextBackup();

// Hands a downloaded update to the installer; quits the program once the
// installer runs, otherwise keeps running and logs.
void RunUpdateInstaller(bool withGui);
