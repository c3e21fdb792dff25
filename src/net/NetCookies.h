#pragma once

#include <QByteArray>
#include <QList>

// The value of the cookie "PHPSESSID" among libcurl's cookie list lines
// (Netscape format: domain, tail match, path, secure, expiry, name, value,
// tab-separated); empty when there is none.
QByteArray SessionFromCookieList(const QList<QByteArray>& lines);
