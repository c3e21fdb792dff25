/*
 * Serves four independent requests: fetching the home page with its pictures, answering a ping,
 * sending the log and taking over translated labels. The home page is the only one with several
 * steps: the page is downloaded under a temporary name, RewriteNewsHtml yields its references,
 * NewsTarget maps each one to a local path, and the GUI is told last, when the pictures have been
 * tried.
 */
#include "core/ActionsService.h"

#include "app/FrontUrl.h"
#include "app/NewsHtml.h"
#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Reporting.h"
#include "base/Utils.h"
#include "core/CoreSettings.h"
#include "core/CoreState.h"

#include <QDir>
#include <QFileInfo>

// The name is checked first, then the joined path is cleaned and must still begin with the folder:
// "/data/news/" and "img/a.png" give "/data/news/img/a.png". The folder must itself be in clean
// form, since "/data//news/" would no longer match the cleaned path and each reference would give
// "".
QString NewsTarget(const QString& newsFolder, const QString& reference)
{
    if (!IsSafeNewsName(reference.toUtf8()))
        return QString();
    const QString target = QDir::cleanPath(newsFolder + reference);
    return target.startsWith(newsFolder) ? target : QString();
}

int C_RJActionGetHP::Action()
{
    I_RJAppCenter* center = GetAppCenter();
    if (!center)
        return 0;
    const QString url = CoreSetting(QStringLiteral("url_homenews"));
    const QString news = center->GetUserDataPath() + QStringLiteral("news/");
    const QString downloaded = news + QStringLiteral("index.html.tmp");
    MkPath(news);
    // An error page is no home page: only a complete download is shown.
    const bool pageOk = Net().request(url + QStringLiteral("?lang=fr_FR"), downloaded, QString(), 0).first;
    const QStringList references = RewriteNewsHtml(downloaded);
    // Keeps the address up to and including its last '/', so "a/b/page.html" gives "a/b/" and
    // relative references can be appended directly.
    const QString folderUrl = url.left(url.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString& reference : references) {
        if (IsCancelled())
            return 0;
        const QString target = NewsTarget(news, reference);
        if (target.isEmpty()) {
            LogText(1, QStringLiteral("-Error-C_RJActionGetHP::Action() > reference skipped: ") + reference);
            continue;
        }
        MkPath(GetDirPart(target));
        // The result is ignored: a picture that fails does not keep the page from being shown.
        Net().request(folderUrl + reference, target, QString(), 0);
    }
    if (pageOk && QFileInfo(downloaded).size() > 0)
        SendAnswerQString(CMD_HOME_PAGE, news + QStringLiteral("index.html"));
    return 0;
}

int C_RJActionPing::Action()
{
    SendAnswer(CMD_PING);
    return 0;
}

int C_RJActionSendLog::Action()
{
    I_RJAppCenter* center = GetAppCenter();
    I_RJReportManager* reports = center ? center->GetReportManager() : nullptr;
    if (!reports)
        return 0;
    reports->SetName(CoreSetting(QStringLiteral("serial")));
    reports->SendLog(center->GetLogPath(), FrontUrl() + QStringLiteral("getlogs.cgi"));
    return 0;
}

int C_RJActionUpdateTrad::Action()
{
    I_RJCoreState* core = GetCoreState();
    if (!core)
        return 0;
    C_RJDisplayLabels labels = core->GetDisplayLabels();
    // The order is the contract with the sender of CMD_TRANSLATE: field 0 is the byte unit and
    // field 7 the local folders label. Reordering this table would swap labels.
    QString* const fields[] = {&labels.byteUnit,       &labels.kiloUnit,       &labels.megaUnit,
                              &labels.gigaUnit,       &labels.localDisk,      &labels.removableDrive,
                              &labels.networkDrive,   &labels.localFolders};
    const I_RJCommand& start = *GetStartCommand();
    for (quint32 i = 0; i < quint32(std::size(fields)); ++i)
        start.GetQString(i, *fields[i]);
    core->SetDisplayLabels(labels);
    return 0;
}
