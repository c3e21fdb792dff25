// A mailbox's bytes read as header blocks, each parsed with the Thunderbird
// and the Eudora rules; every line also goes through the date parser.
#include "mail/MailHeaders.h"
#include "mail/Thunderbird.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    QBuffer file(&data);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const C_RJMailHeaderReader thunderbird(C_RJMailHeaderReader::kMozillaStatus);
    const C_RJMailHeaderReader eudora(C_RJMailHeaderReader::kMixedAttachment);
    while (!file.atEnd()) {
        const QStringList block = C_RJMailHeaderReader::ReadBlock(file, {});
        for (const C_RJMailHeaderReader* reader : {&thunderbird, &eudora}) {
            S_RJMailHeaders headers = reader->Parse(block);
            headers.Finish();
        }
        for (const QString& line : block)
            C_RJThunderbird::ParseDate(line);
    }
    return 0;
}
