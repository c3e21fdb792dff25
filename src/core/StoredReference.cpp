/*
 * Accepts a reference only as one plain name; ".." is refused anywhere in it, so "a..b" fails too.
 */
#include "core/StoredReference.h"

bool IsSafeReference(const QString& reference)
{
    if (reference.isEmpty() || reference == QLatin1String(".") || reference.contains(QLatin1String("..")))
        return false;
    for (const QChar c : reference) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}
