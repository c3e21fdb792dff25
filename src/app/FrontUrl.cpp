/*
 * Chooses the address on each call, with an empty variable counting as unset.
 */
#include "app/FrontUrl.h"

#include <solvanta_build_settings.h>

QString FrontUrl()
{
    QString url = qEnvironmentVariable("SOLVANTA_FRONT_URL");
    if (url.isEmpty())
        url = QStringLiteral(SOLVANTA_FRONT_URL);
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}
