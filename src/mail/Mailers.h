#pragma once

#include <QStringList>

// Which mail clients this computer has, by the names under which they
// register: the sub-keys of HKEY_LOCAL_MACHINE "Software\Clients\Mail" in the
// registry store's order, without "Mozilla", "Hotmail" and "MSN Explorer"
// (exact texts). Thunderbird registers nowhere here: its profiles.ini in
// plat::ThunderbirdFolder() adds "Mozilla Thunderbird".
class C_RJMailers {
public:
    C_RJMailers() = default;
    virtual ~C_RJMailers() = default;

    QStringList GetInstalledMailers();
};
