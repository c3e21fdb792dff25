/*
 * Checks the text for line breaks and its number of values first, so `values` is changed only when
 * true is returned.
 */
#include "core/ProxyText.h"

#include "base/Utils.h"

namespace {

constexpr int kProxyItems = 5;

QString WithoutTrailingBlanks(QString text)
{
    // Only spaces go, so a value of spaces alone becomes empty.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

bool ReadProxyText(const QString& text, QStringList& values)
{
    // The settings keep one line per value.
    if (HoldsLineBreakOrNul(text))
        return false;
    const QStringList items = SplitEscaped(text, QLatin1Char(','));
    if (items.size() != kProxyItems)
        return false;
    values = {items[0]};
    for (int i = 1; i < kProxyItems; ++i)
        values.append(WithoutTrailingBlanks(items[i]));
    return true;
}
