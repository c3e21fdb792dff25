// Arbitrary bytes as the installer's list of files, its result file and its
// journal. Whatever the list or the journal accepts names a file directly
// inside the program folder and reads back as the same bytes; a result's
// reason stays one line.
#include "base/InstallHandoff.h"

#include <QDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    if (const auto files = ParseInstallList(bytes)) {
        for (const S_RJInstallEntry& file : *files) {
            const QString target = QDir::cleanPath(QStringLiteral("/p/") + file.name);
            if (target != QStringLiteral("/p/") + file.name || file.name.startsWith(QLatin1Char('.'))
                || file.crc.size() != 9)
                __builtin_trap();
        }
        if (FormatInstallList(*files) != bytes)
            __builtin_trap();
    }
    if (const auto journal = ParseInstallJournal(bytes)) {
        for (const S_RJJournalEntry& file : journal->files) {
            if (QDir::cleanPath(QStringLiteral("/p/") + file.name) != QStringLiteral("/p/") + file.name
                || file.name.startsWith(QLatin1Char('.')))
                __builtin_trap();
        }
        if (FormatInstallJournal(*journal) != bytes)
            __builtin_trap();
    }
    const S_RJInstallResult result = ParseInstallResult(bytes);
    if (result.reason.contains(QLatin1Char('\n')) || result.reason.contains(QLatin1Char('\r'))
        || ParseInstallResult(FormatInstallResult(result)).reason != result.reason)
        __builtin_trap();
    return 0;
}
