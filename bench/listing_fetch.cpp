// The listing of 1,000,000 lines fetched from the stand-in, unpacked and
// rewritten by C_RJBackNet::GetListVault, against curl | gzip -dc | awk on the
// same stand-in in the same run.
#include "BenchUtil.h"

#include "BenchService.h"
#include "app/AppCenter.h"
#include "base/ConfigFile.h"
#include "net/BackNet.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLines = 1000000;

// An address book's file line: a mailer code (5 to 9) in field 2 and a last
// path component of "#mailwab", that code and ".w$$".
const char kAwkRewrite[] =
    "BEGIN{OFS=\"|\"} $1==\"0\" && $2 ~ /^[5-9]$/ && NF>=10 {n=split($3,p,\"/\"); "
    "if (p[n]==\"#mailwab\" $2 \".w$$\") "
    "{print \"1\",$2,\"$$Address Book\",$5,\"#mailwab\"$2\".w$$\",\".\",$10,\"0\",$4,$6,$7,\"1\",\"0\",\"1\";next}} {print}";

// File lines, mail-item lines, one address-book line in twenty and one
// look-alike plain file in twenty.
QByteArray MakeListing()
{
    QByteArray listing;
    listing.reserve(kLines * 80);
    for (int i = 0; i < kLines; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 20 == 0) {
            const QByteArray code = QByteArray::number(5 + i / 20 % 5);
            listing += "0|" + code + "|/home/u/.wab/" + n + "/#mailwab" + code +
                       ".w$$|2048|1699999999|3|5|x|y|2024-01-02 03:04:05\n";
        } else if (i % 20 == 10)
            // A plain file named like one: stays a file line.
            listing += "0|3|/home/u/#mailwab3.w$$|" + n + "|2024-01-01 00:00:00|3|5|x|y|z\n";
        else if (i % 3 == 0)
            listing += "1|" + n + "|Inbox/message " + n + "|1699999999|#mail" + n + "|.|2024-01-02|0|512|3|5|1|0|1\n";
        else
            listing += "0|" + n + "|/home/u/Documents/folder " + n + "/file.txt|" + n + "|2024-01-01 00:00:00|3|5|x|y|z\n";
    }
    return listing;
}

} // namespace

int main()
{
    BenchService bench;
    if (!bench.Start())
        return 1;
    const QString dir = bench.Dir();
    WriteFile(bench.AccountFolder() + "listing.txt", MakeListing());

    // The program's folders, settings and network set-up, as at a start.
    C_RJAppCenter center;
    SetAppCenter(&center);
    S_RJAppCenterSetup setup;
    setup.options = 0;
    setup.appName = setup.companyName = setup.exeName = QStringLiteral("Solvanta");
    center.Init(setup);
    QDir().mkpath(center.GetUserDataPath());
    QDir().mkpath(center.GetTmpPath());
    C_RJConfigFile store;
    store.Set("url_cgi_gonogo", bench.Url("/cgi/gonogo.cgi"));
    store.Set("certif_pass", BenchService::CertPass());
    center.SetConfig(&store);
    ApplyNetworkSettings(false);

    const QString ours = center.GetUserDataPath() + "listvault";
    C_RJBackNet net;
    int failures = 0;
    const double oursSeconds = MedianSeconds([&] { failures += !net.GetListVault(ours); });

    const QString pipeline =
        QStringLiteral("out=$1; shift; curl \"$@\" | gzip -dc | LC_ALL=C awk -F'|' '%1' > \"$out\"")
            .arg(QLatin1String(kAwkRewrite));
    const QString theirs = dir + "listvault.ref";
    const double refSeconds = MedianCommandSeconds(
        "sh", QStringList{"-c", pipeline, "sh", theirs} + bench.CurlTls() << bench.Url("/cgi/getlist.cgi"));
    PrintResult("listing_fetch", oursSeconds, refSeconds, 1.5);

    QFile a(ours), b(theirs);
    if (failures || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
        std::fprintf(stderr, "listing_fetch: the listings differ or a fetch failed\n");
        return 1;
    }
    SetAppCenter(nullptr);
    return 0;
}
