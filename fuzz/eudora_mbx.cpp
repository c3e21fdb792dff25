// An Eudora mailbox from arbitrary bytes, listed as the scan lists it. Every
// block belongs to one listed message, so the listed messages must follow
// one another and cover the whole file; each one's mark must be that of its
// bytes summed at once, as the save sums them.
#include "mail/EudoraMailbox.h"
#include "mail/MessageSum.h"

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
        // nine fields, then path and identity of each file seen
        if (fields.size() < 9 || fields.size() % 2 != 1 || StringToInt64(fields[0]) != next
            || StringToInt64(fields[7]) < StringToInt64(fields[5]))
            std::abort();
        const qint64 length = StringToInt64(fields[5]);
        C_RJMessageSum whole;
        whole.Add(reinterpret_cast<const char*>(bytes) + next, length);
        if (whole.Text() != fields[8])
            std::abort();
        next += length;
    }
    if (next != qint64(size))
        std::abort();
    return 0;
}
