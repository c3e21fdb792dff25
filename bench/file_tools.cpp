// The file tools against the outside programs on the same 256 MiB of data
// (half text, half random): gzip and gunzip against GNU gzip, the CRC against
// Python's zlib.crc32, the ciphers against openssl.
#include "BenchUtil.h"

#include "data/ToolCRC.h"
#include "data/ToolCipher.h"
#include "data/ToolGzip.h"
#include "data/ToolUnGzip.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Writes one source file and runs it through compression, checksum and encryption, timing each
// tool and an outside program on identical input. The steps form a chain: the archive made by the
// first tool is what both decompressors read, and the enciphered file is what both decipherers
// read, so the order in main matters. Check stops the program as soon as one of the project's own
// tools reports failure, so no later step works on a missing or broken file.
constexpr qint64 kSize = qint64(256) << 20;
const QString kKey1 = QStringLiteral("Bench-K1");
const QString kKey2 = QStringLiteral("Bench-K2");
// Sixteen bytes, the first key followed by the second, which is the length -des-ede-ecb takes.
// Changing either text means changing its half here.
const QString kHexKeys = QStringLiteral("42656e63682d4b3142656e63682d4b32");   // the two texts above

void WriteSource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    // The standard fixes the sequence of mt19937 for a given seed, so the source is the same on
    // every run.
    std::mt19937 rng(7);
    const char* words[] = {"backup ", "archive ", "restore ", "Solvanta ", "document ", "photo ", "2026 ", "\n"};
    QByteArray chunk;
    for (qint64 done = 0; done < kSize / 2; done += chunk.size()) {
        chunk.clear();
        while (chunk.size() < (1 << 20))
            chunk += words[rng() % 8];
        // The last word usually overshoots, so the chunk is cut back to exactly 1 MiB and 128
        // chunks make the text half.
        chunk.truncate(int(std::min<qint64>(1 << 20, kSize / 2 - done)));
        f.write(chunk);
    }
    std::vector<quint32> random((1 << 20) / 4);
    // This half is written in whole MiB steps, so kSize / 2 has to stay a multiple of 1 MiB for
    // the file to have the intended size.
    for (qint64 done = 0; done < kSize / 2; done += 1 << 20) {
        for (quint32& w : random)
            w = rng();
        f.write(reinterpret_cast<const char*>(random.data()), 1 << 20);
    }
}

// Median of 5 runs of an outside program whose standard output goes to a file.
double MedianToFile(const QString& program, const QStringList& args, const QString& out)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QProcess p;
        // An empty name discards the output, for programs that write their result themselves.
        p.setStandardOutputFile(out.isEmpty() ? QProcess::nullDevice() : out);
        QElapsedTimer t;
        // The clock starts before the process does, so its start-up is part of the time.
        t.start();
        p.start(program, args);
        // -1 removes the default limit of 30 seconds.
        p.waitForFinished(-1);
        times.push_back(t.nsecsElapsed() / 1e9);
        if (p.exitCode() != 0)
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
    }
    std::sort(times.begin(), times.end());
    // The middle of five sorted times; the index must follow the number of runs.
    return times[2];
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), gz = dir.filePath("src.gz"), back = dir.filePath("back");
    WriteSource(src);

    C_RJToolGzip gzip;
    const double ourGzip = MedianSeconds([&] { Check(gzip.gzip(src, gz, false), "gzip"); });
    // -c sends the archive to standard output, which goes to a file, so both sides pay for writing
    // their result.
    const double refGzip = MedianToFile("gzip", {"-9", "-c", src}, dir.filePath("ref.gz"));
    PrintResult("gzip_256MiB", ourGzip, refGzip, 1.05);

    C_RJToolUnGzip gunzip;
    const double ourGunzip = MedianSeconds([&] { Check(gunzip.ungzip(gz, back, kSize), "gunzip"); });
    const double refGunzip = MedianToFile("gzip", {"-dc", gz}, dir.filePath("ref.back"));
    PrintResult("gunzip_256MiB", ourGunzip, refGunzip, 1.1);

    C_RJToolCRC crc;
    const double ourCrc = MedianSeconds([&] { Check(!crc.CRC(src, false).isEmpty(), "crc"); });
    // Python times its own loop, so that its start-up is not counted.
    std::vector<double> refCrcTimes;
    // Each pass runs Python once and ignores the time MedianCommandSeconds returns; the figure
    // kept is the one the script prints.
    for (int i = 0; i < 5; ++i) {
        QByteArray out;
        MedianCommandSeconds(
            "python3",
            {"-c", "import sys, time, zlib\nt = time.perf_counter()\nc = 0\nwith open(sys.argv[1], 'rb') as f:\n"
                   "    for b in iter(lambda: f.read(1 << 20), b''):\n        c = zlib.crc32(b, c)\n"
                   "print(time.perf_counter() - t)",
             src},
            1, &out);
        refCrcTimes.push_back(out.trimmed().toDouble());
    }
    std::sort(refCrcTimes.begin(), refCrcTimes.end());
    const double refCrc = refCrcTimes[2];
    PrintResult("crc32_256MiB", ourCrc, refCrc, 1.0);

    const QString enc = dir.filePath("enc"), dec = dir.filePath("dec");
    C_RJToolCrypt crypt;
    const double ourEnc = MedianSeconds([&] { Check(crypt.Crypt(src, enc, kKey1, kKey2, false), "crypt"); });
    // -nopad requires whole 8-byte blocks, which holds because kSize is 2^28. The empty last
    // argument fits here as -out already names the file.
    const double refEnc = MedianToFile(
        "openssl", {"enc", "-e", "-des-ede-ecb", "-nopad", "-K", kHexKeys, "-in", src, "-out", dir.filePath("ref.enc")},
        QString());
    PrintResult("encipher_256MiB", ourEnc, refEnc, 1.3);

    C_RJToolDeCrypt decrypt;
    const double ourDec = MedianSeconds([&] { Check(decrypt.DeCrypt(enc, dec, kKey1, kKey2, false), "decrypt"); });
    // OpenSSL reads the file Crypt wrote, not its own ref.enc, so both sides decipher the same
    // bytes.
    const double refDec = MedianToFile(
        "openssl", {"enc", "-d", "-des-ede-ecb", "-nopad", "-K", kHexKeys, "-in", enc, "-out", dir.filePath("ref.dec")},
        QString());
    PrintResult("decipher_256MiB", ourDec, refDec, 1.3);
    return 0;
}
