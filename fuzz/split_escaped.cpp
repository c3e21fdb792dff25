// SplitEscaped on arbitrary text with the separators in use. Joining the items
// again, each separator inside an item doubled, must give the text back.
#include "base/Utils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QChar separator : {QChar(u'|'), QChar(u','), QChar(u'='), QChar(u'\n')}) {
        const QStringList items = SplitEscaped(text, separator);
        if (items.isEmpty())
            std::abort();
        QString joined;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                joined += separator;
            joined += QString(items[i]).replace(separator, QString(2, separator));
        }
        if (joined != text)
            std::abort();
    }
    return 0;
}
