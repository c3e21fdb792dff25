#include "net/UpdateChecker.h"

#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/InstallHandoff.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "data/FileIO.h"
#include "net/FailedInstall.h"
#include "net/FormValue.h"
#include "net/ServiceAddress.h"
#include "platform/AppExit.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSleepStepMs = 250;        // the periodic wait looks at the stop flag this often
constexpr int kStopWaitMs = 15000;
constexpr int kDownloadAttempts = 3;
constexpr int kCopyAttempts = 2;
constexpr qint64 kMaxResultBytes = 4096;

const QLatin1String kFailedInstallFile("LastFailedUpdate");

// Whether this user may change the file, or add and remove names in the folder.
bool Writable(const QString& path, bool folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), folder ? W_OK | X_OK : W_OK, AT_EACCESS)
           == 0;
}

// A copy through a temporary name beside the target, renamed over it: the
// target is the old file or the whole new one, never a torn one.
bool CopyExecutable(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        if (plat::WriteFileAtomically(target, bytes, 0700))
            return true;
    }
    return false;
}

// A fresh folder of this user's own (0700) under the temporary folder.
QString NewPrivateTempFolder()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/solvanta-setup-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern) + QLatin1Char('/');
}

} // namespace

C_RJUpgrade::C_RJUpgrade() = default;

C_RJUpgrade::~C_RJUpgrade()
{
    Stop();
    m_initialised = false;
}

void C_RJUpgrade::CommandReceive(I_RJCommand*)
{
    QCoreApplication::processEvents();
}

bool C_RJUpgrade::SetAutoUpdate(bool on, int minutes)
{
    if (!on)
        return Stop();
    m_period = quint64(std::max(minutes, 0)) * 60;
    if (!isRunning()) {
        m_stop = false;
        m_net.ResetCancel();   // a client stays cancelled after a stop
        start(QThread::InheritPriority);
    }
    return true;
}

void C_RJUpgrade::run()
{
    while (!Stopping()) {
        qint64 leftMs = qint64(m_period.load()) * 1000;
        if (leftMs == 0)
            return;
        for (; leftMs > 0 && !Stopping(); leftMs -= kSleepStepMs)
            plat::Sleep(int(std::min<qint64>(leftMs, kSleepStepMs)));
        if (Stopping() || m_period.load() == 0)
            return;
        Update();
    }
}

void C_RJUpgrade::CancelWork()
{
    m_net.Cancel(0);
    m_gunzip.Cancel(0);
    m_crc.Cancel(0);
}

// The tools clear their cancel flags before each step: the cancel is repeated
// until the work has ended, so a stop between two steps is not lost.
bool C_RJUpgrade::Stop()
{
    m_period = 0;
    m_stop = true;
    QThread* const self = QThread::currentThread();
    const auto busy = [&] {
        QThread* runner = m_runner.load();
        return (runner && runner != self) || (self != this && isRunning());
    };
    QElapsedTimer waited;
    waited.start();
    while (busy() && waited.elapsed() < kStopWaitMs) {
        CancelWork();
        QThread::msleep(20);
    }
    if (busy()) {
        LogText(1, QStringLiteral("-Error-C_RJUpgrade::SetAutoUpdate() > update thread still running"));
        return false;
    }
    if (self != this)
        wait();
    return true;
}

bool C_RJUpgrade::Init()
{
    I_RJAppCenter* center = GetAppCenter();
    C_RJConfigFile* store = center ? center->GetConfig() : nullptr;
    if (!store) {
        LogText(1, QStringLiteral("-Error-C_RJUpgrade::Init() > AppCenter has no config"));
        return false;
    }
    m_store = store;
    m_updateUrl = center->GetUpdateUrl();
    m_releaseId = center->GetReleaseId();
    m_login = store->Get(QStringLiteral("login"));
    m_installSubfolder = kInstallFilesFolder;
    LogText(2, "C_RJUpgrade::C_RJUpgrade() > RELEASE_ID = " + m_releaseId);
    LogText(2, "C_RJUpgrade::C_RJUpgrade() > URL_UPDATE = " + m_updateUrl);
    LogText(2, "C_RJUpgrade::C_RJUpgrade() > configuration file = " + store->FileName());
    LogText(2, "C_RJUpgrade::C_RJUpgrade() > m_path = " + m_installSubfolder);
    LogText(2, "C_RJUpgrade::C_RJUpgrade() > m_login = " + m_login);
    m_net.SetReceiver(this);
    m_initialised = true;
    return true;
}

bool C_RJUpgrade::Update()
{
    QThread* idle = nullptr;
    if (!m_runner.compare_exchange_strong(idle, QThread::currentThread())) {
        LogText(2, QStringLiteral("C_RJUpgrade::Update() > update already running"));
        return false;
    }
    struct Release {
        std::atomic<QThread*>& runner;
        ~Release() { runner = nullptr; }
    } release{m_runner};

    if (Stopping() || (!m_initialised && !Init()))
        return false;
    ReadInstallResult();
    bool proceed = CheckUpdate();
    if (Stopping())
        return false;
    UpdateBegin(proceed);
    bool flag = false;
    if (!proceed) {
        UpdateEnd(false, flag);
        return false;
    }
    LogText(2, QStringLiteral("C_RJUpgrade::Update() > UPDATE START !"));
    bool updated = InternalUpdate();
    if (!updated && !Stopping())
        updated = InternalUpdate();
    if (Stopping())
        return false;
    if (!updated) {
        LogText(1, QStringLiteral("-Error-C_RJUpgrade::Update() > Cannot Update !"));
        UpdateEnd(false, flag);
        return false;
    }
    UpdateEnd(true, flag);
    return true;
}

bool C_RJUpgrade::CheckUpdate()
{
    LogText(2, QStringLiteral("C_RJUpgrade::CheckUpdate()"));
    if (!Init())
        return false;
    LogText(2, "C_RJUpgrade::CheckUpdate() > HTTP : " + m_updateUrl);
    S_RJUpdateListOutcome outcome;
    bool held = false;
    QDateTime heldUntil;
    if (!IsHttpsAddress(m_updateUrl)) {
        LogText(1, "-Error-C_RJUpgrade::CheckUpdate() > update address is not https : " + m_updateUrl);
    } else if (!Stopping()) {
        QString reply;
        const QString body = "rel=" + FormValue(m_releaseId) + "&login=" + FormValue(m_login);
        if (m_net.RequestForm(m_updateUrl, nullptr, nullptr, QString(), &reply, body) == NET_OK) {
            // Only what the service lists now is fetched: a withdrawn file is forgotten.
            m_table.Clear();
            outcome = ReadUpdateList(reply, *m_store, {m_updateUrl,
                                                       [this](const QString& name, const QString& crc) {
                                                           return isnewversion(name, crc);
                                                       },
                                                       m_table});
            m_store->Save(true);
            if (outcome.refused)
                m_table.Clear();
            if (!outcome.listed.isEmpty())
                held = FailedInstall().Holds(C_RJFailedInstall::ListPrint(outcome.listed), plat::Now(), heldUntil);
        }
    }

    const QString program = GetAppCenter()->GetInstallPath();
    if (m_login.isEmpty()) {
        LogText(2, QStringLiteral("C_RJUpgrade::CheckUpdate() : no login, no update !"));
        return false;
    }
    if (FileExists(program + QStringLiteral("noexeupdate"))) {
        LogText(2, QStringLiteral("C_RJUpgrade::CheckUpdate()"));
        return false;
    }
    if (FileExists(program + QStringLiteral("NoUpdateNextTime"))) {
        LogText(2, QStringLiteral("C_RJUpgrade::CheckUpdate() > NoUpdateNextTime found, no update this time"));
        RemoveFile(program + QStringLiteral("NoUpdateNextTime"));
        return false;
    }
    if (outcome.found && held) {
        LogText(2, "C_RJUpgrade::CheckUpdate() > the last install of this update failed, next attempt after "
                       + FormatDateTimeIso(heldUntil.toLocalTime()));
        return false;
    }
    if (!outcome.found || outcome.refused)
        return false;
    if (m_handOffStopped) {
        LogText(2, QStringLiteral("C_RJUpgrade::CheckUpdate() > no update before the program starts again"));
        return false;
    }
    return Installable(C_RJFailedInstall::ListPrint(outcome.listed));
}

// The installer puts each file in by renames in the program folder, as this
// user: an update that cannot go in would be fetched, handed over and fail
// again at every check. It is told as a failed install, and waits as one.
bool C_RJUpgrade::Installable(const QString& listPrint)
{
    const QString program = GetAppCenter()->GetInstallPath();
    QStringList handed;
    for (const S_RJUpdateFile& file : m_table.Files()) {
        if (!IsInstallerFileName(file.name) && !IsSetupFileName(file.name))
            handed << program + file.name;
    }
    QString locked = handed.isEmpty() || Writable(program, true) ? QString() : program;
    for (const QString& target : handed) {
        if (locked.isEmpty() && FileExists(target) && !Writable(target, false))
            locked = target;
    }
    if (locked.isEmpty())
        return true;
    LogText(1, QStringLiteral("-Error-C_RJUpgrade::CheckUpdate() > mise à jour impossible : ") + locked
                   + QStringLiteral(" n'est pas modifiable"));
    InstallFailed();
    RecordFailedInstall(listPrint);
    return false;
}

void C_RJUpgrade::RecordFailedInstall(const QString& listPrint)
{
    C_RJFailedInstall failed = FailedInstall();
    if (failed.Record(plat::Now(), listPrint))
        return;
    // Without its record the failed update would be handed over again at the
    // next check, and the installer would start the program again and again.
    LogText(1, "-Error-C_RJUpgrade::Update() > cannot write " + failed.Path()
                   + " : no update before the program starts again");
    m_handOffStopped = true;
}

QString C_RJUpgrade::WorkFolder() const
{
    return GetAppCenter()->GetInstallerPath() + m_installSubfolder;
}

QString C_RJUpgrade::InstalledPath(const QString& name) const
{
    I_RJAppCenter* center = GetAppCenter();
    return IsInstallerFileName(name) ? center->GetInstallerPath() + UpdateBareName(name)
                                     : center->GetInstallPath() + name;
}

C_RJFailedInstall C_RJUpgrade::FailedInstall() const
{
    I_RJAppCenter* center = GetAppCenter();
    return C_RJFailedInstall(center->GetInstallerPath() + kFailedInstallFile,
                             center->GetInstallPath() + kFailedInstallFile);
}

// Only the installed file counts: a copy waiting in the work folder may never
// have been installed.
bool C_RJUpgrade::isnewversion(const QString& name, const QString& crc)
{
    const QString installed = InstalledPath(name);
    if (!FileExists(installed))
        return true;
    if (!crc.startsWith(QLatin1Char('$'))) {
        LogText(1, QStringLiteral("-Error-C_RJUpgrade::isnewversion() > Bad Param"));
        return false;
    }
    m_crc.ResetCancel();
    const QString current = m_crc.CRC(installed, false);
    LogText(2, "C_RJUpgrade::isnewversion() > check file version : File=" + name + " CRC=" + crc
                   + "current CRC is " + current);
    return current != crc;
}

bool C_RJUpgrade::InternalUpdate()
{
    LogText(2, QStringLiteral("C_RJUpgrade::InternalUpdate()"));
    // Every attempt starts empty: nothing of an earlier one is handed on unchecked.
    DiscardWork();
    const QString work = WorkFolder();
    if (!plat::MakePrivateFolder(work)) {
        LogText(1, "-Error-C_RJUpgrade::InternalUpdate() > cannot create " + work);
        return false;
    }
    bool failed = false;
    for (const S_RJUpdateFile& file : m_table.Files()) {
        const QString target = work + file.name;
        LogText(2, "C_RJUpgrade::InternalUpdate() > update file " + file.name);
        const bool fetched = !Stopping() && plat::MakePrivateFolder(GetDirPart(target)) && FetchFile(file, target);
        // A stop leaves nothing half done behind: the work folder goes.
        if (Stopping()) {
            failed = true;
            break;
        }
        failed = failed || !fetched;
    }
    // Nothing is put in place or started before every file passed its check.
    failed = failed || Stopping() || !PutInPlace();
    if (failed)
        DiscardWork();
    return !failed;
}

void C_RJUpgrade::DiscardWork()
{
    DiscardInstallFiles(GetAppCenter()->GetInstallerPath());
}

// Installer files are copied by the updater, the other files are named to
// the installer program with the CRC they were checked against, and a setup
// starts last: it ends the program.
bool C_RJUpgrade::PutInPlace()
{
    const QString work = WorkFolder();
    QList<S_RJInstallEntry> handed;
    QStringList setups;
    for (const S_RJUpdateFile& file : m_table.Files()) {
        if (IsInstallerFileName(file.name)) {
            if (!PutInstaller(file.name, work + file.name))
                return false;
        } else if (IsSetupFileName(file.name)) {
            setups << file.name;
        } else {
            handed.append({file.name, file.crc});
        }
    }
    const QString list = GetAppCenter()->GetInstallerPath() + kInstallListFile;
    if (!plat::WriteFileAtomically(list, FormatInstallList(handed))) {
        LogText(1, "-Error-C_RJUpgrade::InternalUpdate() > cannot write " + list);
        return false;
    }
    for (const QString& name : setups) {
        if (!StartSetup(name, work + name))
            return false;
    }
    return true;
}

// The installer leaves its outcome for the program's next start; a failed
// install is told like any failed update, and its update waits (the
// installer starts the program again after a failure: handed over at once,
// the same update would fail again and again). An install cut short is no
// fault of the update: the next check hands it over again.
void C_RJUpgrade::ReadInstallResult()
{
    const QString path = GetAppCenter()->GetInstallerPath() + kInstallResultFile;
    // Once a failure could not be recorded, a result that could not be
    // removed either has been told: it is not told again in this run.
    if (m_handOffStopped || !FileExists(path))
        return;
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(kMaxResultBytes) : QByteArray();
    RemoveFile(path);
    const S_RJInstallResult result = ParseInstallResult(bytes);
    if (result.applied) {
        FailedInstall().Forget();
        return;
    }
    LogText(1, "-Error-C_RJUpgrade::Update() > the installer did not install the update : " + result.reason);
    InstallFailed();
    if (result.reason != kInstallInterrupted)
        RecordFailedInstall(QString());
}

bool C_RJUpgrade::FetchFile(const S_RJUpdateFile& file, const QString& target)
{
    const QString packed = target + QStringLiteral(".gz");
    LogText(2, "C_RJUpgrade::InternalUpdate() > download url=" + file.url + " file dest=" + packed);
    bool fetched = false;
    for (int attempt = 0; attempt < kDownloadAttempts && !fetched; ++attempt) {
        if (Stopping())
            return false;
        fetched = CreatePrivateFile(packed)
            && m_net.RequestForm(file.url, nullptr, nullptr, packed, nullptr, QString()) == NET_OK;
    }
    if (!fetched) {
        LogText(1, "-Error-C_RJUpgrade::InternalUpdate() > request error (" + target + ")");
        return false;
    }
    LogText(2, "C_RJUpgrade::InternalUpdate() > Load " + target + " ok");
    if (!FileExists(packed)) {
        LogText(1, "-Error-C_RJUpgrade::InternalUpdate() > file absent (" + target + ")");
        return false;
    }
    LogText(2, "C_RJUpgrade::InternalUpdate() > start uncompressing " + target);
    m_gunzip.ResetCancel();
    if (Stopping() || !m_gunzip.ungzip(packed, target, 0)) {
        LogText(1, "-Error-C_RJUpgrade::InternalUpdate() > unzip error (" + target + ")");
        return false;
    }
    LogText(2, "C_RJUpgrade::InternalUpdate() > file uncompressed , del " + target + ".gz and check CRC");
    RemoveFile(packed);
    m_crc.ResetCancel();
    if (Stopping() || m_crc.CRC(target, false) != file.crc) {
        LogText(1, "-Error-C_RJUpgrade::InternalUpdate() > bad CRC (" + target + ")");
        return false;
    }
    LogText(2, "C_RJUpgrade::InternalUpdate() > file " + target + ".gz uncompressed to " + target);
    return true;
}

bool C_RJUpgrade::PutInstaller(const QString& name, const QString& target)
{
    if (!CopyExecutable(target, InstalledPath(name))) {
        LogText(1, QStringLiteral("-Error-C_RJUpgrade::InternalUpdate() Can't copy the installer"));
        return false;
    }
    RemoveFile(target);
    LogText(2, QStringLiteral("C_RJUpgrade::InternalUpdate() rjinstaller.exe copied"));
    return true;
}

// The setup runs from a fresh folder of this user's own: no other user can
// swap the program between the copy and the start.
bool C_RJUpgrade::StartSetup(const QString& name, const QString& target)
{
    const QString folder = NewPrivateTempFolder();
    const QString copy = folder + UpdateBareName(name);
    if (folder.isEmpty() || !CopyExecutable(target, copy)) {
        LogText(1, QStringLiteral("-Error-C_RJUpgrade::InternalUpdate() Can't copy the setup to tmp path"));
        return false;
    }
    const QStringList arguments{"/Path:" + GetAppCenter()->GetInstallPath(), QStringLiteral("/Silent")};
    if (!plat::Launcher::StartDetached(copy, arguments, folder)) {
        LogText(1, QStringLiteral("-Error-C_RJUpgrade::InternalUpdate() Can't launch the setup"));
        return false;
    }
    plat::RequestAppExit(0);
    return true;
}
