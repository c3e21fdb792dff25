// Upload and download of 512 MiB over HTTPS through C_RJNet, against the curl
// command on the same stand-in in the same run.
#include "BenchUtil.h"

#include "BenchService.h"
#include "base/CommandReceive.h"
#include "net/Net.h"

#include <QFile>

#include <cstdio>

namespace {

// 536,870,912 bytes, a whole number of the 1 MiB blocks MakeFile writes, so the file comes out at
// exactly this size.
constexpr qint64 kSize = 512LL << 20;

// Takes the progress commands, as an owner that shows progress would.
class CountingReceiver : public I_RJCommandReceive {
public:
    void CommandReceive(I_RJCommand*) override { ++count; }
    long count = 0;
};

// Writes 512 blocks from one buffer and gives false if the file can't be opened or a write falls
// short. The file is closed on return, before a transfer reads it.
bool MakeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    for (qint64 done = 0; done < kSize; done += block.size()) {
        // Marks one byte in each 4,096 with the block's number, cut to 8 bits: block 3 gets 3,
        // block 300 gets 44.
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
    BenchService bench;
    if (!bench.Start())
        return 1;
    const QString dir = bench.Dir();
    const QString big = dir + "big";
    if (!MakeFile(big)) {
        std::fprintf(stderr, "net_transfer: cannot write the test file\n");
        return 1;
    }
    // Declared before net, so it is destroyed after the object that holds its address.
    CountingReceiver receiver;
    C_RJNet net;
    net.SetReceiver(&receiver);

    const QString base = bench.Url(QString());
    const QStringList tls = bench.CurlTls();
    int failures = 0;

    const QMap<QString, QString> files{{"fichier", big}};
    const double oursUp = MedianSeconds([&] {
        // Any result but 0 counts as a failure, in every run, and is looked at once at the end.
        failures += net.RequestForm(base + "/sink?discard=1", &files, nullptr, {}, nullptr, {}) != 0;
    });
    // The empty Expect header keeps curl from asking for a 100 Continue and waiting for it before
    // it sends the body. The field name is the one our form uses.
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

    // A transfer cut short would look fast, so both downloads must have the full size. A missing
    // file has size 0 and fails as well. The figures are already printed by now; the exit code
    // tells whether they count.
    if (failures || QFile(dir + "ours.bin").size() != kSize || QFile(dir + "curl.bin").size() != kSize) {
        std::fprintf(stderr, "net_transfer: a transfer failed\n");
        return 1;
    }
    return 0;
}
