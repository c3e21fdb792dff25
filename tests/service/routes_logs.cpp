// The operation logs "stats.cgi": the account's journals as a gzip-compressed tar.
#include "routes_logs.h"

#include "Files.h"
#include "ServiceStandIn.h"
#include "routes.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <zlib.h>

#include <cstdio>

namespace svc {

namespace {

// Packs an account's journals into one gzip-compressed tar, serves it and gives its CRC-32. A
// request to stats.cgi goes to Bytes, which lists and stamps the journals and builds the archive
// again only when the stamp differs from the cached one. Crc works on the result of Bytes, so it
// follows the same cache. Bytes set by ServeRaw replace the journals for every account. One mutex
// guards the cache and those bytes.
QStringList JournalNames(const QString& folder)
{
    static const QRegularExpression journal(QStringLiteral("^jnl\\..+\\.jnl$"));
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (journal.match(name).hasMatch())
            names << name;
    return names;
}

// Ties the program's input and output to files; false when it cannot start, runs past two minutes,
// crashes or exits with a code other than 0.
bool RunTo(const QString& program, const QStringList& args, const QString& in, const QString& out)
{
    QProcess p;
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    p.setStandardOutputFile(out);
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// tar of the journals (names in order, fixed owner and times), then gzip -n -9.
std::shared_ptr<const std::string> BuildArchive(const Account& account, const QStringList& names)
{
    const QString folder = QString::fromStdString(account.folder);
    const QString tar = folder + "logs.tar.tmp";
    const QString tgz = folder + "logs.tgz";
    QDir().mkpath(folder + "journals");
    // With these fixed, packing unchanged journals again gives the same bytes, so a rebuild does
    // not change the CRC-32.
    QStringList args{"--sort=name", "--mtime=@0", "--owner=0", "--group=0", "--numeric-owner",
                     "--format=ustar", "-C", folder + "journals", "-cf", "-"};
    if (names.isEmpty())
        args << "-T" << "/dev/null";        // tar refuses an empty archive without a list
    args << names;
    std::string bytes;
    const bool ok = RunTo("tar", args, {}, tar) && RunTo("gzip", {"-n", "-9"}, tar, tgz) &&
                    ReadFile(tgz.toStdString(), bytes);
    QFile::remove(tar);
    return ok ? std::make_shared<const std::string>(std::move(bytes)) : nullptr;
}

std::string JournalsStamp(const QString& folder, const QStringList& names)
{
    std::string stamp;
    for (const QString& name : names)
        stamp += name.toStdString() + "/" + FileStamp((folder + name).toStdString()) + ";";
    return stamp;
}

} // namespace

std::shared_ptr<const std::string> LogArchive::Bytes(const Account& account)
{
    const QString journals = QString::fromStdString(account.folder + "journals/");
    const QStringList names = JournalNames(journals);
    // Taken before the build: if a journal changes meanwhile, the kept stamp is the old one and
    // the next request builds again.
    const std::string stamp = JournalsStamp(journals, names);
    // Held during the build too, since two builds for one account would write the same temporary
    // files.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_raw)
        return m_raw;
    Built& built = m_built[account.serial];
    // A failed build leaves null bytes, so the next request tries again even when the stamp is
    // unchanged.
    if (!built.bytes || built.stamp != stamp) {
        built.bytes = BuildArchive(account, names);
        built.stamp = stamp;
    }
    return built.bytes ? built.bytes : std::make_shared<const std::string>();
}

// Empty bytes, as after a failed build, give "$00000000".
std::string LogArchive::Crc(const Account& account)
{
    const auto bytes = Bytes(account);
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes->data()), bytes->size());
    char text[16];
    std::snprintf(text, sizeof text, "$%08lX", crc);
    return text;
}

bool LogArchive::ServeRaw(const std::string& file)
{
    std::string bytes;
    if (!file.empty() && !ReadFile(file, bytes))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A readable file of size zero still gives a non-null pointer, so it is served as an empty
    // archive.
    m_raw = file.empty() ? nullptr : std::make_shared<const std::string>(std::move(bytes));
    return true;
}

void LogArchive::Invalidate(const std::string& serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_built.erase(serial);
}

void RegisterLogs(ServiceStandIn& service)
{
    service.Route("", "/cgi/stats.cgi", [](Call& call, httplib::Response& res) {
        if (!call.account) {
            SetStatusPage(res, 403);
            return;
        }
        const auto bytes = call.service.logs().Bytes(*call.account);
        res.set_content(*bytes, "application/x-gzip");
    });
}

} // namespace svc
