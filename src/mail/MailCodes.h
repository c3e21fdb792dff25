#pragma once

#include <QtGlobal>

// The mailer codes that name a mail client in selection lines, records, item
// types, special file names and listing keys. Code 0 is a plain file.
enum : int {
    kMailWindowsMail = 5,
    kMailOutlookExpress = 6,
    kMailOutlook = 7,
    kMailThunderbird = 8,
    kMailEudora = 9,
};

inline bool IsMailerCode(qint64 code) { return code >= kMailWindowsMail && code <= kMailEudora; }
