#pragma once

#include <QDateTime>
#include <QString>

// Access to Thunderbird's profile, folders and mailboxes. No data: create one
// for each use.
class C_RJThunderbird {
public:
    // An Internet mail date such as "Tue, 3 Jun 2008 14:05:09 +0200", read
    // field by field: the text after the first ',', then day, month (three
    // letters, any case; January otherwise), year (two digits: below 80 is
    // 20xx, else 19xx) and "hh:mm:ss" (midnight when shorter). The time zone
    // is ignored and nothing is converted: the result holds the fields as
    // written, with Qt::UTC as its spec so that no local-time rule moves them.
    // An impossible date or time gives 1970-01-01 00:00:00.
    static QDateTime ParseDate(const QString& text);
};
