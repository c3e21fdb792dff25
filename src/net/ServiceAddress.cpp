#include "net/ServiceAddress.h"

bool IsHttpsAddress(const QString& address)
{
    return address.startsWith(QLatin1String("https://"));
}
