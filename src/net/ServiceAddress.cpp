#include "net/ServiceAddress.h"

bool IsHttpsAddress(const QString& address)
{
    return address.startsWith(QLatin1String("https://"));
}

bool IsAddressSetting(const QString& key)
{
    return key.startsWith(QLatin1String("url_"));
}
