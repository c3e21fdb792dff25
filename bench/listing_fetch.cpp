// The listing of 1,000,000 lines fetched from the stand-in, unpacked and
// rewritten by C_RJBackNet::GetListVault, against curl | gzip -dc | awk on the
// same stand-in in the same run.
#include "BenchUtil.h"

#include "ServiceStandIn.h"
#include "Accounts.h"
#include "app/AppCenter.h"
#include "app/ConfigFile.h"
#include "net/BackNet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLines = 1000000;

const char kAwkRewrite[] =
    "BEGIN{OFS=\"|\"} /^0\\|/ && /#mailwab/ && /\\.w\\$\\$/ && NF>=10 "
    "{print \"1\",$2,\"$$Address Book\",$5,\"#mailwab\"$2\".w$$\",\".\",$10,\"0\",$4,$6,$7,\"1\",\"0\",\"1\";next} {print}";

// File lines, mail-item lines and one address-book line in twenty.
QByteArray MakeListing()
{
    QByteArray listing;
    listing.reserve(kLines * 80);
    for (int i = 0; i < kLines; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 20 == 0)
            listing += "0|" + n + "|/home/u/.wab/book" + n + ".wab|2048|1699999999|3|5|#mailwab|x.w$$|2024-01-02 03:04:05\n";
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
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    const QString home = dir + "program/";
    qputenv("SOLVANTA_HOME", home.toUtf8());
    qputenv("SOLVANTA_PLATFORM_ROOT", (dir + "platform").toUtf8());
    qputenv("XDG_DATA_HOME", (dir + "data").toUtf8());
    QDir().mkpath(home);

    const std::string certs = SOLVANTA_TEST_CERTS_DIR "/";
    svc::Options options;
    options.dir = (dir + "service").toStdString();
    options.certsDir = certs;
    svc::Account account;
    account.serial = "TEST0001";
    account.values = {{"provision", "1"}};
    if (!tmp.isValid() || !svc::WriteAccount(options.dir, account)) {
        std::fprintf(stderr, "listing_fetch: cannot write the account\n");
        return 1;
    }
    WriteFile(QString::fromStdString(svc::ReadAccount(options.dir, "TEST0001")->folder) + "listing.txt",
              MakeListing());
    svc::ServiceStandIn service(options);
    if (!service.Start()) {
        std::fprintf(stderr, "listing_fetch: the stand-in did not start\n");
        return 1;
    }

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
    store.Set("url_cgi_gonogo", QString::fromStdString(service.BaseUrl() + "/cgi/gonogo.cgi"));
    store.Set("certif_pass", SOLVANTA_TEST_CERT_PASS);
    center.SetConfig(&store);
    for (const char* name : {"ca.pem", "service_pub.pem", "service_priv.pem"}) {
        const QString target = home + (QByteArray(name) == "ca.pem" ? QStringLiteral("cacert.pem") : name);
        QFile::copy(QString::fromStdString(certs + name), target);
    }
    C_RJNet::GlobalInit();
    ApplyNetworkSettings(false);

    const QString ours = center.GetUserDataPath() + "listvault";
    C_RJBackNet net;
    int failures = 0;
    const double oursSeconds = MedianSeconds([&] { failures += !net.GetListVault(ours); });

    const QString pipeline = QStringLiteral(
        "curl -sS --cacert \"$1\" --cert \"$2\" --key \"$3\" --pass \"$4\" \"$5\" | gzip -dc | "
        "LC_ALL=C awk -F'|' '%1' > \"$6\"").arg(QLatin1String(kAwkRewrite));
    const QString theirs = dir + "listvault.ref";
    const double refSeconds = MedianCommandSeconds(
        "sh", {"-c", pipeline, "sh", QString::fromStdString(certs + "ca.pem"),
               QString::fromStdString(certs + "service_pub.pem"), QString::fromStdString(certs + "service_priv.pem"),
               SOLVANTA_TEST_CERT_PASS, QString::fromStdString(service.BaseUrl() + "/cgi/getlist.cgi"), theirs});
    PrintResult("listing_fetch", oursSeconds, refSeconds, 1.5);

    service.Stop();
    QFile a(ours), b(theirs);
    if (failures || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
        std::fprintf(stderr, "listing_fetch: the listings differ or a fetch failed\n");
        return 1;
    }
    SetAppCenter(nullptr);
    return 0;
}
