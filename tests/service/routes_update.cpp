// The update address "/current_c.cgi" and the files it lists under "/updates/".
#include "routes_update.h"

#include "Files.h"
#include "ServiceStandIn.h"
#include "routes.h"
#include "routes_script.h"

#include <QByteArray>
#include <QProcess>

#include <zlib.h>

#include <cstdio>

namespace svc {

namespace {

// Keeps update files packed in memory and serves both their list and their content. Offer packs a
// file and notes the CRC-32 of its unpacked bytes; List writes the settings and one line per file,
// whose address leads back to the /updates/ route, which finds the file by its name without the
// suffix. A request for the list is recorded before it is answered, and Checks returns these
// records. One mutex guards the whole catalog.
const std::string kPackedSuffix = ".gz";

// For the settings alone: in a file's line the '=' signs separate name, CRC-32 and address and
// stay single.
std::string DoubleEquals(const std::string& value)
{
    return ReplaceAll(value, "=", "==");
}

// GNU gzip, as the service packs its files: no name or time stamp, best compression.
std::shared_ptr<const std::string> Gzip(const std::string& bytes)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-n"), QStringLiteral("-9"), QStringLiteral("-c")});
    if (!gzip.waitForStarted(30000))
        return nullptr;
    gzip.write(bytes.data(), qint64(bytes.size()));
    // Tells gzip that its input is complete; without this it would wait for more until the time
    // limit ends the call.
    gzip.closeWriteChannel();
    if (!gzip.waitForFinished(120000) || gzip.exitStatus() != QProcess::NormalExit || gzip.exitCode() != 0)
        return nullptr;
    return std::make_shared<const std::string>(gzip.readAllStandardOutput().toStdString());
}

// zlib's uLong can be wider than 32 bits, hence the mask. Empty bytes give "$00000000".
std::string CrcText(const std::string& bytes)
{
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    char text[16];
    std::snprintf(text, sizeof text, "$%08lX", crc & 0xFFFFFFFFul);
    return text;
}

} // namespace

bool UpdateCatalog::Offer(const std::string& name, const std::string& bytes)
{
    // Packed before the lock is taken, as gzip may run for some time. A failure leaves the catalog
    // as it was.
    auto packed = Gzip(bytes);
    if (!packed)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (File& file : m_files) {
        if (file.name == name) {
            // A file offered again keeps its place in the list.
            file = {name, CrcText(bytes), packed};
            return true;
        }
    }
    m_files.push_back({name, CrcText(bytes), packed});
    return true;
}

void UpdateCatalog::Setting(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.emplace_back(key, value);
}

// Replaces only the text of the list; the offered files can still be downloaded.
void UpdateCatalog::Raw(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_raw = text;
}

bool UpdateCatalog::Truncate(const std::string& name, size_t keep)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (File& file : m_files) {
        if (file.name == name) {
            // Makes a new string, since a running download may share the old one. The CRC-32 stays
            // that of the full content. A `keep` beyond the size keeps everything.
            file.packed = std::make_shared<const std::string>(file.packed->substr(0, keep));
            return true;
        }
    }
    return false;
}

// The recorded checks are kept.
void UpdateCatalog::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.clear();
    m_settings.clear();
    m_raw.reset();
}

std::string UpdateCatalog::Crc(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const File& file : m_files)
        if (file.name == name)
            return file.crc;
    return {};
}

std::shared_ptr<const std::string> UpdateCatalog::Packed(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const File& file : m_files)
        if (file.name == name)
            return file.packed;
    return nullptr;
}

std::string UpdateCatalog::List(const std::string& baseUrl) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_raw)
        return ReplaceAll(*m_raw, "{base}", baseUrl);
    std::string list;
    for (const auto& [key, value] : m_settings)
        list += key + "=" + DoubleEquals(ReplaceAll(value, "{base}", baseUrl)) + "\n";
    // An empty file "a.dat" gives "a.dat=$00000000=", then the base URL and "/updates/a.dat.gz".
    for (const File& file : m_files)
        list += file.name + "=" + file.crc + "=" + baseUrl + "/updates/" + file.name + kPackedSuffix + "\n";
    return list;
}

void UpdateCatalog::Record(Check check)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_checks.push_back(std::move(check));
}

// Returns a copy, which the caller can read while further requests are recorded.
std::vector<UpdateCatalog::Check> UpdateCatalog::Checks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_checks;
}

void RegisterUpdate(ServiceStandIn& service)
{
    service.Route("", "/current_c.cgi", [](Call& call, httplib::Response& res) {
        // The query has the same form encoding as a posted body, so one decoder serves both. Of
        // repeated fields the last counts.
        const Pairs fields = DecodeForm(call.req.method == "POST" ? call.record.body : call.record.query);
        UpdateCatalog::Check check;
        for (const auto& [key, value] : fields) {
            if (key == "rel")
                check.rel = value;
            else if (key == "login")
                check.login = value;
        }
        call.service.update().Record(check);
        res.set_content(call.service.update().List(call.service.BaseUrl()), "text/plain; charset=ISO-8859-1");
    });
    service.Route("", "/updates/(.+)", [](Call& call, httplib::Response& res) {
        const std::string& path = call.matches[0];
        std::shared_ptr<const std::string> packed;
        // The strict size test refuses a bare ".gz" and keeps the subtractions from wrapping
        // round. "tool.exe.gz" has 11 characters; less 3, the first 8 give "tool.exe".
        if (path.find("..") == std::string::npos && path.size() > kPackedSuffix.size()
            && path.compare(path.size() - kPackedSuffix.size(), kPackedSuffix.size(), kPackedSuffix) == 0)
            packed = call.service.update().Packed(path.substr(0, path.size() - kPackedSuffix.size()));
        if (!packed) {
            SetStatusPage(res, 404);
            return;
        }
        // The callback owns a reference of its own, so the bytes last as long as the stream needs
        // them, even if the catalog replaces or clears the file.
        call.Stream(packed->size(), "application/gzip", [packed](uint64_t offset, char* buffer, size_t count) {
            std::copy_n(packed->data() + offset, count, buffer);
        });
    });
}

} // namespace svc
