#pragma once

#include "base/CommandReceive.h"
#include "data/ToolCRC.h"
#include "data/ToolUnGzip.h"
#include "net/FailedInstall.h"
#include "net/Net.h"
#include "net/UpdateList.h"

#include <QString>
#include <QThread>

#include <atomic>

class C_RJConfigFile;

// Keeps the installed program up to date: posts the release identifier and
// the login to the update address, applies the settings of the reply, fetches
// every listed file that differs from the installed copy over the verified
// TLS channel, checks it, puts installer files in place and starts a setup
// program. The subclass decides whether an update may start now
// (UpdateBegin) and hears the outcome (UpdateEnd). One update runs at a time;
// a stop ends the running one between steps and cancels its transfer.
class C_RJUpgrade : public I_RJCommandReceive, public QThread {
public:
    C_RJUpgrade();
    // Stops as SetAutoUpdate(false) does. Subclasses stop in their own
    // destructor, before their callbacks go; an owner whose stop failed (a
    // thread still runs) leaves the object alive.
    ~C_RJUpgrade() override;
    C_RJUpgrade(const C_RJUpgrade&) = delete;
    C_RJUpgrade& operator=(const C_RJUpgrade&) = delete;

    // Download progress of the client: lets the calling thread's pending
    // events run, so a check on the main thread keeps the window alive.
    void CommandReceive(I_RJCommand* command) override;
    // Called with proceed true when there is something to install; may set it to false.
    virtual void UpdateBegin(bool& proceed) = 0;
    // After an update, or after a check that found nothing or was refused.
    virtual void UpdateEnd(bool updated, bool& flag) = 0;
    // The installer program could not put the last handed-over update in
    // place, or was cut short (read at the first update after it ran), or
    // this user cannot install the update found (already logged).
    virtual void InstallFailed() = 0;

    // On: a check every `minutes` on the updater's own thread, the first one
    // a full period from now. Off: stops the thread and any running update,
    // waiting at most 15 seconds; false when a thread still runs then.
    bool SetAutoUpdate(bool on, int minutes);
    bool Init();
    // One complete check and install; false at once when another one runs.
    bool Update();
    // True when files are to be installed: an update whose install failed
    // waits 24 hours unless the list changes.
    bool CheckUpdate();
    // True unless the installed copy has the CRC.
    bool isnewversion(const QString& name, const QString& crc);
    // Fetches and checks every file of the last check into an empty work
    // folder, then puts installer files in place, names the others to the
    // installer program and starts a setup. A failed file leaves nothing.
    bool InternalUpdate();

protected:
    void run() override;

private:
    bool Stopping() const { return m_stop.load(); }
    bool Stop();
    void CancelWork();
    QString WorkFolder() const;
    C_RJFailedInstall FailedInstall() const;
    // Where the installed copy of a listed name lies.
    QString InstalledPath(const QString& name) const;
    // Download, gunzip and CRC check of one file into `target`.
    bool FetchFile(const S_RJUpdateFile& file, const QString& target);
    bool PutInPlace();
    void DiscardWork();
    void ReadInstallResult();
    // False, told as a failed install and recorded as one, when this user
    // cannot replace a file the installer is to put in place.
    bool Installable(const QString& listPrint);
    // A record that cannot be written stops every hand-off of this run.
    void RecordFailedInstall(const QString& listPrint);
    bool PutInstaller(const QString& name, const QString& target);
    bool StartSetup(const QString& name, const QString& target);

    C_RJUpdateTable m_table;
    std::atomic<bool> m_initialised{false};
    QString m_updateUrl;
    QString m_releaseId;
    QString m_installSubfolder;
    QString m_login;
    C_RJConfigFile* m_store = nullptr;
    C_RJNet m_net;
    std::atomic<quint64> m_period{0};            // seconds; 0 ends the periodic loop

    std::atomic<QThread*> m_runner{nullptr};    // the thread running Update
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_handOffStopped{false}; // a failed install could not be recorded
    C_RJToolUnGzip m_gunzip;
    C_RJToolCRC m_crc;
};
