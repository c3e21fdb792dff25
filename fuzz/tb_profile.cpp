// Thunderbird's profiles.ini and prefs.js readers on arbitrary text.
#include "mail/ThunderbirdProfile.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The reader gets the same bytes as a profiles.ini and then as a prefs.js, whatever the first
    // reading gave.
    const QByteArray text(reinterpret_cast<const char*>(bytes), qsizetype(size));
    QString path;
    bool relative = false;
    ReadProfileIni(text, path, relative);
    for (const QString& profile : {QString(), QStringLiteral("/home/u/.thunderbird/p.default/")}) {
        for (const S_RJThunderbirdAccount& account : ReadPrefsAccounts(text, profile)) {
            // An account may have no directory, but "/home/u/Mail" without a closing slash traps.
            if (!account.directory.isEmpty() && !account.directory.endsWith(QLatin1Char('/')))
                __builtin_trap();
        }
    }
    return 0;
}
