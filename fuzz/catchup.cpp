// The catch-up check on arbitrary settings: four texts separated by '\n'
// (last backup, service date, schedule, retry). It must end and never crash;
// lists without seven entries never call for a catch-up.
#include "core/CatchUp.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList fields =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(QLatin1Char('\n'));
    const QString last = fields.value(0), now = fields.value(1), schedule = fields.value(2), retry = fields.value(3);
    const bool due = CatchUpDue(last, now, schedule, retry);
    if (due && (schedule.count(QLatin1Char(',')) < 6 || retry.count(QLatin1Char(',')) < 6))
        std::abort();
    return 0;
}
