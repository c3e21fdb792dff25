// Upload and download of 512 MiB over HTTPS through C_RJNet, against the curl
// command on the same stand-in in the same run.
#include "BenchUtil.h"

#include "ServiceStandIn.h"
#include "core/CommandReceive.h"
#include "net/Net.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qint64 kSize = 512LL << 20;

// Takes the progress commands, as an owner that shows progress would.
class CountingReceiver : public I_RJCommandReceive {
public:
    void CommandReceive(I_RJCommand*) override { ++count; }
    long count = 0;
};

bool MakeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    for (qint64 done = 0; done < kSize; done += block.size()) {
        for (int i = 0; i < block.size(); i += 4096)
            block[i] = char(done >> 20);   // vary the blocks a little
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace

int main()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    const QString big = dir + "big";
    if (!tmp.isValid() || !MakeFile(big)) {
        std::fprintf(stderr, "net_transfer: cannot write the test file\n");
        return 1;
    }
    const std::string certs = SOLVANTA_TEST_CERTS_DIR "/";
    svc::Options options;
    options.dir = (dir + "service").toStdString();
    options.certsDir = certs;
    svc::ServiceStandIn service(options);
    if (!service.Start()) {
        std::fprintf(stderr, "net_transfer: the stand-in did not start\n");
        return 1;
    }

    C_RJNet::GlobalInit();
    C_RJNet::SetCaInfo(QString::fromStdString(certs + "ca.pem"));
    C_RJNet::SetSslCert(QString::fromStdString(certs + "service_pub.pem"));
    C_RJNet::SetSslKey(QString::fromStdString(certs + "service_priv.pem"));
    C_RJNet::SetSslKeyPassword(SOLVANTA_TEST_CERT_PASS);
    CountingReceiver receiver;
    C_RJNet net;
    net.SetReceiver(&receiver);

    const QString base = QString::fromStdString(service.BaseUrl());
    const QStringList tls{"-sS", "--cacert", QString::fromStdString(certs + "ca.pem"), "--cert",
                          QString::fromStdString(certs + "service_pub.pem"), "--key",
                          QString::fromStdString(certs + "service_priv.pem"), "--pass",
                          SOLVANTA_TEST_CERT_PASS};
    int failures = 0;

    const QMap<QString, QString> files{{"fichier", big}};
    const double oursUp = MedianSeconds([&] {
        failures += net.RequestForm(base + "/sink?discard=1", &files, nullptr, {}, nullptr, {}) != 0;
    });
    const double curlUp = MedianCommandSeconds(
        "curl", QStringList(tls) << "-o" << "/dev/null" << "-H" << "Expect:" << "-F" << "fichier=@" + big
                                 << base + "/sink?discard=1");
    PrintResult("net_transfer_upload", oursUp, curlUp, 1.10);

    const QString blob = base + QString("/blob/%1").arg(kSize);
    const double oursDown = MedianSeconds([&] {
        failures += net.RequestForm(blob, nullptr, nullptr, dir + "ours.bin", nullptr, {}) != 0;
    });
    const double curlDown = MedianCommandSeconds("curl", QStringList(tls) << "-o" << dir + "curl.bin" << blob);
    PrintResult("net_transfer_download", oursDown, curlDown, 1.10);

    service.Stop();
    if (failures || QFile(dir + "ours.bin").size() != kSize || QFile(dir + "curl.bin").size() != kSize) {
        std::fprintf(stderr, "net_transfer: a transfer failed\n");
        return 1;
    }
    return 0;
}
