/*
 * Holds the program's folders, names, URLs and version behind one read-write lock, and sets up
 * logging, crash handling and networking from them. Construction derives the paths from the
 * program folder; Init then applies the setup, settles the log folder, creates the folders and
 * starts the services, later steps using what earlier ones set. Setters change fields in short
 * locked blocks and call one another outside them, because the callee takes the lock itself.
 * Folder setters make their paths end in a slash, so names are appended directly.
 */
#include "app/AppCenter.h"

#include "app/CrashHandler.h"
#include "app/ProgramFolderAccess.h"
#include "app/ReportSender.h"
#include "app/TmpFolder.h"
#include "base/ConfigFile.h"
#include "base/Header.h"
#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/ReportFile.h"
#include "base/ReportManager.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "net/Net.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A program folder this crowded is no installation folder of its own.
constexpr int kBadInstallEntries = 36;   // "." and ".." included

// canonicalFilePath() resolves links and gives an empty text for a path that does not exist, which
// then stands as given. The closing slash it drops is put back.
QString Canonical(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical + QLatin1Char('/');
}

} // namespace

// "C:\a" becomes "C:/a/". An empty path becomes "/", which is why Init tests for an empty setting
// before passing it on.
void NormalizeDirPath(QString& path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
}

C_RJAppCenter::C_RJAppCenter()
{
    SetInstallPath(plat::ProgramFolder());
    // Temporary string lists live in the temporary folder in force.
    StringFile::SetTempFolderSource([this] { return GetTmpPath(); });
}

C_RJAppCenter::~C_RJAppCenter()
{
    if (GetAppCenter() == this)
        SetAppCenter(nullptr);
    // The source installed by the constructor captures this object, so it is removed before the
    // object goes.
    StringFile::SetTempFolderSource(nullptr);
    // The process logger may point at this manager, so it is unhooked before the manager is
    // destroyed. A logger installed by someone else stays.
    if (ProcessLogger() == m_reportManager.get())
        SetProcessLogger(nullptr);
    m_reportFile.reset();
    m_reportManager.reset();
    C_RJNet::GlobalCleanup();
}

void C_RJAppCenter::Init(const S_RJAppCenterSetup& setup)
{
    // CreateReport takes the logger's id from this header, so it is set first.
    SetFrameHeader(setup.componentType, 0);
    if (!setup.installPath.isEmpty())
        SetInstallPath(setup.installPath);
    {
        QWriteLocker lock(&m_lock);
        m_appName = setup.appName;
        m_companyName = setup.companyName;
        m_exeName = setup.exeName;
        m_serviceExeName = setup.exeName;
        m_version = setup.version;
        m_extraInfo = setup.extraInfo;
        m_logUrl = setup.logUrl;
        m_crashUrl = setup.crashUrl;
        m_updateUrl = setup.updateUrl;
        m_releaseId = setup.releaseId;
        m_installMode = setup.installMode;
    }
    // The per-user data folder: <data home>/<application>/ by default. The
    // company level is left out: both names are the same.
    QString base = GetUserBasePath();
    NormalizeDirPath(base);
    // A given userDataPath is a name below the base: with base "/h/", "Y" gives "/h/Y/". Left
    // empty, with appName "X", it gives "/h/X/".
    SetUserDataPath(setup.userDataPath.isEmpty() ? base + setup.appName + QLatin1Char('/')
                                                 : base + setup.userDataPath);
    {
        // A program folder whose log this user cannot write keeps the log in
        // the user's data folder, where the start said why.
        QWriteLocker lock(&m_lock);
        // Must follow SetInstallPath, which resets the log folder to "Log/" below the program
        // folder. The members are read directly because the lock is already held here.
        m_logPath = C_RJProgramFolderAccess::LogFolder(m_installPath, m_userDataPath);
    }
    // Runs before the report file and the crash handler are given the log folder, and after that
    // folder is settled.
    MakeDirs();
    if (setup.options & S_RJAppCenterSetup::kLogger)
        CreateReport(setup.logFileName);
    if (setup.options & S_RJAppCenterSetup::kCrashHandler)
        C_RJCrashHandler::Init(GetLogPath(), GetCrashUrl());
    if (!C_RJNet::GlobalInit())
        LogText(1, QStringLiteral("-Error-C_RJAppCenter::Init > Curl bad init !"));
    ReportPendingCrash();
    if (IsBadInstallPath()) {
        LogText(1, QStringLiteral("-Error-!!!!! BAD INSTALL PATH !!!!!"));
        if (m_reportManager) {
            m_reportManager->SetName(QStringLiteral("BadInstallPath"));
            m_reportManager->SendLog(GetLogPath(), GetCrashUrl());
        }
    }
}

// A crash of the previous run left its marker: send its report now, from a
// sound process.
void C_RJAppCenter::ReportPendingCrash()
{
    // Without a logger the marker stays, so a later run that has one can still send the report.
    const QString marker = GetLogPath() + QStringLiteral("crash.pending");
    if (!m_reportManager || !QFileInfo::exists(marker))
        return;
    m_reportManager->SendLog(GetLogPath(), GetCrashUrl());
    RemoveFile(marker);
}

bool C_RJAppCenter::IsBadInstallPath()
{
    const QString install = GetInstallPath();
    const QString desktop = GetDesktopPath();
    const QString documents = GetMyDocumentsPath();
    const QString windows = GetWindowsPath();
    // Empty system paths are skipped: every text starts with the empty one, so an unknown Windows
    // folder would mark any installation as bad. Desktop and documents must match exactly, while
    // any depth below the Windows folder counts.
    if ((!desktop.isEmpty() && install == desktop) || (!documents.isEmpty() && install == documents)
        || (!windows.isEmpty() && install.startsWith(windows)))
        return true;
    const QStringList entries = QDir(install).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                        | QDir::NoDotAndDotDot);
    // The 2 stands for the "." and ".." that the filter left out: 33 entries give 35 and pass, 34
    // give 36 and count as bad.
    return entries.size() + 2 >= kBadInstallEntries;
}

void C_RJAppCenter::SetAltNames(const QString& exeName, const QString& altName2, const QString& altName1)
{
    QWriteLocker lock(&m_lock);
    m_serviceExeName = exeName;
    m_altName2 = altName2;
    m_altName1 = altName1;
}

void C_RJAppCenter::SetInstallPath(const QString& folder)
{
    QString path = folder;
    NormalizeDirPath(path);
    {
        QWriteLocker lock(&m_lock);
        m_installPath = path;
        m_installerPath = path + QStringLiteral("Installer/");
        m_logPath = path + QStringLiteral("Log/");
        m_dataPrefix = QStringLiteral(":/Data/");
    }
    // SetTmpPath takes the lock and reads the new install path, so it runs after the block above.
    SetTmpPath(path + QStringLiteral("Tmp/"));
}

void C_RJAppCenter::SetUserDataPath(const QString& folder)
{
    QString path = folder;
    NormalizeDirPath(path);
    QWriteLocker lock(&m_lock);
    m_userDataPath = path;
    m_logsPath = path + QStringLiteral("logs/");
}

void C_RJAppCenter::SetTmpPath(const QString& folder)
{
    QString path = folder;
    NormalizeDirPath(path);
    QString refusal = TmpFolderRefusal(path, TmpProtectedFolders(*this),
                                       GetInstallPath() + QStringLiteral("Tmp/"));
    // An empty refusal means the path was accepted. The order matters: a refused folder is neither
    // created nor marked, and marking comes only after the folder was made.
    if (refusal.isEmpty() && !(plat::MakePrivateFolder(path) && MarkTmpFolder(path)))
        refusal = QStringLiteral("it cannot be created or marked");
    if (!refusal.isEmpty()) {
        if (LogEnabled(1))
            LogText(1, QStringLiteral("-Error-C_RJAppCenter::SetTmpPath() > refused ") + path + QStringLiteral(": ")
                           + refusal + QStringLiteral("; keeping ") + GetTmpPath());
        return;
    }
    const QString current = GetTmpPath();
    // The old folder is cleaned only if it is really another one. With "/b" a link to "/a",
    // "/b/Tmp/" and "/a/Tmp/" both resolve to "/a/Tmp/" and nothing is cleaned. The new folder
    // exists by now, so its links can be resolved.
    if (!current.isEmpty() && Canonical(current) != Canonical(path))
        CleanTmpFolder(current);
    {
        QWriteLocker lock(&m_lock);
        m_tmpPath = path;
        m_backupPath = path + QStringLiteral("Backup/");
        m_downloadPath = path + QStringLiteral("Download/");
        m_pqtPath = path + QStringLiteral("pqt/");
    }
    MakeDirs();
}

void C_RJAppCenter::MakeDirs()
{
    // The paths are copied under the lock and the folders made after its release, so disk work
    // does not hold up other threads. Paths can be empty while the constructor runs, before the
    // user data folder is known.
    QStringList folders;
    {
        QReadLocker lock(&m_lock);
        folders = {m_userDataPath, m_tmpPath, m_backupPath, m_logPath, m_downloadPath, m_pqtPath, m_logsPath};
    }
    for (const QString& folder : folders) {
        if (!folder.isEmpty())
            plat::MakePrivateFolder(folder);
    }
}

void C_RJAppCenter::CreateReport(const QString& logFileName)
{
    if (ProcessLogger() == m_reportManager.get())
        SetProcessLogger(nullptr);
    m_reportFile.reset();
    m_reportManager.reset();
    m_reportManager = std::make_unique<C_RJReportManager>();
    static C_RJReportSender sender;   // keeps nothing: one serves every logger
    m_reportManager->SetSender(&sender);
    m_reportManager->SetId(::GetFrameHeader(), QString());
    m_reportFile = std::make_unique<C_RJReportFile>(GetLogPath() + logFileName, 4, false);
    m_reportManager->AddReporter(m_reportFile.get());
    m_reportManager->SetLevel(2);
    // Published last, once sender, file and level are in place, so that nobody logs through a
    // half-built manager.
    SetProcessLogger(m_reportManager.get());
    if (m_reportManager->GetLevel() >= 3)
        m_reportManager->Log(QStringLiteral("C_RJAppCenter::CreateReport() > create ReportManager"), 3);
}

// Takes the member by reference and copies it under the lock, so a getter never returns a
// half-written text. Code that already holds the write lock must read the member directly.
QString C_RJAppCenter::Text(const QString& field)
{
    QReadLocker lock(&m_lock);
    return field;
}

QString C_RJAppCenter::GetInstallPath() { return Text(m_installPath); }
QString C_RJAppCenter::GetUserDataPath() { return Text(m_userDataPath); }
QString C_RJAppCenter::GetTmpPath() { return Text(m_tmpPath); }
QString C_RJAppCenter::GetLogPath() { return Text(m_logPath); }
QString C_RJAppCenter::GetLogsPath() { return Text(m_logsPath); }
QString C_RJAppCenter::GetDownloadPath() { return Text(m_downloadPath); }
QString C_RJAppCenter::GetBackupPath() { return Text(m_backupPath); }
QString C_RJAppCenter::GetPqtPath() { return Text(m_pqtPath); }
QString C_RJAppCenter::GetInstallerPath() { return Text(m_installerPath); }
QString C_RJAppCenter::GetDataPrefix() { return Text(m_dataPrefix); }
QString C_RJAppCenter::GetAppName() { return Text(m_appName); }
QString C_RJAppCenter::GetCompanyName() { return Text(m_companyName); }
QString C_RJAppCenter::GetExeName() { return Text(m_exeName); }
QString C_RJAppCenter::GetServiceExeName() { return Text(m_serviceExeName); }
QString C_RJAppCenter::GetAltName1() { return Text(m_altName1); }
QString C_RJAppCenter::GetAltName2() { return Text(m_altName2); }
QString C_RJAppCenter::GetVersion() { return Text(m_version); }
QString C_RJAppCenter::GetExtraInfo() { return Text(m_extraInfo); }
QString C_RJAppCenter::GetLogUrl() { return Text(m_logUrl); }
QString C_RJAppCenter::GetCrashUrl() { return Text(m_crashUrl); }
QString C_RJAppCenter::GetUpdateUrl() { return Text(m_updateUrl); }
QString C_RJAppCenter::GetReleaseId() { return Text(m_releaseId); }

QString C_RJAppCenter::BuildInfo()
{
    // Before SetConfig the login is left empty. The build date and time are those of compiling
    // this source file.
    const QString login = m_config ? m_config->Get(QStringLiteral("login")) : QString();
    return QStringLiteral("Build = " __DATE__ " " __TIME__ "\n") + QStringLiteral("Version = ") + GetVersion()
           + QStringLiteral("\nUser = ") + login + QStringLiteral(" \nReleaseID = ") + GetReleaseId()
           + QLatin1Char('\n');
}

// The leading :: picks the free function; without it the method would call itself without end.
std::uint32_t C_RJAppCenter::GetFrameHeader() { return ::GetFrameHeader(); }
int C_RJAppCenter::GetInstallMode()
{
    QReadLocker lock(&m_lock);
    return m_installMode;
}
// Null until CreateReport has run, which Init does only when the setup asks for kLogger.
I_RJReportManager* C_RJAppCenter::GetReportManager() { return m_reportManager.get(); }
C_RJConfigFile* C_RJAppCenter::GetConfig() { return m_config; }
void C_RJAppCenter::SetConfig(C_RJConfigFile* config) { m_config = config; }

// This and the two setters below replace values from Init; running Init again would overwrite
// them.
void C_RJAppCenter::SetExtraInfo(const QString& text)
{
    QWriteLocker lock(&m_lock);
    m_extraInfo = text;
}

void C_RJAppCenter::SetUpdateUrl(const QString& url)
{
    QWriteLocker lock(&m_lock);
    m_updateUrl = url;
}

void C_RJAppCenter::SetReleaseId(const QString& id)
{
    QWriteLocker lock(&m_lock);
    m_releaseId = id;
}
