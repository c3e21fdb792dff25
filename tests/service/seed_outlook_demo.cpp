// Prepares Outlook for the local demo (scripts/start-demo with
// SOLVANTA_DEMO_OUTLOOK=1); never shipped.
//   seed-outlook-demo MAILGEN
// When the platform root has no Outlook store yet, MAILGEN (tests/fixtures/
// mail/mailgen.py) writes its small one there. Then the registry store gets
// the key by which the backup tree finds Outlook.
#include "platform/Folders.h"
#include "platform/RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: seed-outlook-demo MAILGEN\n";
        return 2;
    }
    const QString root = plat::PlatformRoot();
    if (!QFile::exists(root + QStringLiteral("outlook/stores.txt"))) {
        const int generated = QProcess::execute(
            QStringLiteral("python3"),
            {QString::fromLocal8Bit(argv[1]), QStringLiteral("outlook"), QStringLiteral("--out"), root});
        if (generated != 0) {
            std::cerr << "seed-outlook-demo: the Outlook store could not be written below " << root.toStdString()
                      << "\n";
            return 1;
        }
    }
    QDir().mkpath(plat::RegistryStore::DefaultFolder());
    plat::RegistryStore registry;
    if (registry.CreateKey(QStringLiteral("HKEY_LOCAL_MACHINE"),
                           QStringLiteral("Software\\Clients\\Mail\\Microsoft Outlook"))
        != plat::RegistryResult::Ok) {
        std::cerr << "seed-outlook-demo: the registry key could not be written\n";
        return 1;
    }
    return 0;
}
