// Writes settings into a program's "config.cfg" (the enciphered settings store)
// for the local demo and the tests; never shipped.
//   seed-config FILE [--if-missing] key=value...
// With --if-missing a key that already holds a value keeps it.
#include "base/ConfigFile.h"

#include <QFile>
#include <QString>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: seed-config FILE [--if-missing] key=value...\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    C_RJConfigFile store(path);
    if (QFile::exists(path) && !store.Load(true)) {
        std::cerr << "seed-config: cannot read " << argv[1] << "\n";
        return 1;
    }
    bool ifMissing = false;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--if-missing")) {
            ifMissing = true;
            continue;
        }
        const int eq = arg.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            std::cerr << "seed-config: not key=value: " << argv[i] << "\n";
            return 2;
        }
        const QString key = arg.left(eq);
        if (!ifMissing || store.Get(key).isEmpty())
            store.Set(key, arg.mid(eq + 1));
    }
    if (!store.Save(true)) {
        std::cerr << "seed-config: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
