// Arbitrary bytes as the reply of the update address (Latin-1, as the client
// reads it), read against an in-memory store, and as the record of the last
// failed install. Every entry that goes into the table must name a file inside
// the work folder and an address on the update host; a record is read only
// from the exact bytes it is written as.
#include "base/ConfigFile.h"
#include "net/FailedInstall.h"
#include "net/UpdateList.h"

#include <QDir>
#include <QUrl>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString updateUrl = QStringLiteral("https://127.0.0.1:8443/current_c.cgi");
    static const QString work = QStringLiteral("/p/Installer/InstallFiles/");
    C_RJConfigFile store;
    for (const char* key : {"login", "url_stats", "tmp_path", "proxyhost", "clef1"})
        store.Set(QLatin1String(key), QStringLiteral("v"));
    C_RJUpdateTable table;
    const QString reply = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ReadUpdateList(reply, store, {updateUrl, [](const QString&, const QString&) { return true; }, table});

    for (const S_RJUpdateFile& file : table.Files()) {
        const QString target = QDir::cleanPath(work + file.name);
        const QString folder = QDir::cleanPath(work + (IsInstallerFileName(file.name) ? file.name.left(10) : ""));
        if (target.section(QLatin1Char('/'), 0, -2) != folder || target == folder)
            __builtin_trap();
        const QUrl url(file.url);
        if (url.scheme() != QLatin1String("https") || url.host() != QLatin1String("127.0.0.1") || url.port() != 8443
            || !url.userInfo().isEmpty())
            __builtin_trap();
    }
    if (store.Get(QStringLiteral("tmp_path")) != QLatin1String("v")
        || store.Get(QStringLiteral("proxyhost")) != QLatin1String("v"))
        __builtin_trap();

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (const auto record = ParseFailedInstall(bytes)) {
        if (!record->when.isValid() || FormatFailedInstall(*record) != bytes)
            __builtin_trap();
    }
    return 0;
}
