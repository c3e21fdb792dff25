// An Eudora mailbox from arbitrary bytes, listed as the scan lists it. Every
// block belongs to one listed message, so the listed messages must follow
// one another and cover the whole file.
#include "mail/EudoraMailbox.h"

#include "EudoraFuzzFolder.h"
#include "FuzzFiles.h"
#include "base/Utils.h"
#include "data/StringFile.h"

#include <QString>

#include <cstdint>

namespace {

QString base;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    base = EudoraFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string path = FuzzFolder() + "/In.mbx";
    WriteFuzzFile(path, bytes, size);
    C_RJEudoraFileSizes sizes;
    C_RJEudoraMailbox mailbox(QString::fromStdString(path), base, sizes);
    if (!mailbox.Open())
        std::abort();
    mailbox.BeginsWithFrom();
    StringFile list(base + QStringLiteral("eumsg"), true, true);
    mailbox.Parse(list, {});
    qint64 next = 0;
    for (quint32 i = 0; i < list.GetCount(); ++i) {
        const QStringList fields = SplitEscaped(list.Get(i), QLatin1Char('|'));
        // eight fields, then path and identity of each file seen
        if (fields.size() < 8 || fields.size() % 2 != 0 || StringToInt64(fields[0]) != next
            || StringToInt64(fields[7]) < StringToInt64(fields[5]))
            std::abort();
        next += StringToInt64(fields[5]);
    }
    if (next != qint64(size))
        std::abort();
    return 0;
}
