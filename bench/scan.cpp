// The file scanner in listing mode over a generated tree of 100,000 files,
// against find printing the size, date and path of each file.
#include "BenchUtil.h"

#include "data/DataFile.h"
#include "data/FileScanner.h"
#include "platform/MountTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;

} // namespace

int main()
{
    QTemporaryDir dir;
    // The lists of the container go to the program folder's Tmp/.
    qputenv("SOLVANTA_HOME", QFile::encodeName(dir.path() + "/home"));
    QDir().mkpath(dir.path() + "/home/Tmp");
    const QString root = dir.path() + "/tree";
    static const char* exts[] = {"txt", "doc", "jpg", "pdf", "xls"};
    for (int d = 0; d < kFolders; ++d) {
        const QString folder = QStringLiteral("%1/d%2/s%3/").arg(root).arg(d % 37).arg(d);
        QDir().mkpath(folder);
        for (int f = 0; f < kFilesPerFolder; ++f)
            WriteFile(folder + QStringLiteral("file%1.%2").arg(f).arg(exts[f % 5]), QByteArray((d + f) % 64, 'x'));
    }
    plat::MountTable::SetMountsText("/dev/bench " + QFile::encodeName(root) + " ext4 rw 0 0\n");
    const QString selection = dir.path() + "/dossiers.txt";
    WriteFile(selection, "RJ\x01\x01" "0|0|" + QFile::encodeName(root) + "/\n");

    quint32 count = 0;
    const double ours = MedianSeconds([&] {
        C_RJFileScanner scanner;
        scanner.Init(selection, dir.path() + "/none", QString(), true, nullptr);
        scanner.Scan();
        count = scanner.GetContainer()->GetCount();
    });
    if (count != quint32(kFolders * kFilesPerFolder)) {
        std::fprintf(stderr, "scan listed %u files\n", count);
        return 1;
    }
    const double ref = MedianCommandSeconds("find", {root, "-type", "f", "-printf", "%s %T@ %p\n"});
    PrintResult("file_scan_listing", ours, ref, 1.5);
    return 0;
}
