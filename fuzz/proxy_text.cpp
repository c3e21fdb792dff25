// The GUI's proxy text: exactly five values or none, the last four without
// trailing blanks, none holding a line break or a NUL.
#include "base/Utils.h"
#include "core/ProxyText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList values;
    const bool read = ReadProxyText(text, values);
    if (read != (values.size() == 5) || (!read && !values.isEmpty()))
        std::abort();
    for (int i = 1; i < values.size(); ++i) {
        if (values[i].endsWith(QLatin1Char(' ')))
            std::abort();
    }
    // Each value keeps to one line of the settings.
    for (const QString& value : values) {
        if (HoldsLineBreakOrNul(value))
            std::abort();
    }
    return 0;
}
