#pragma once

#include "data/Data.h"

#include <QStringList>

#include <memory>

// The mail item of a listing line split at '|' (at least 13 fields; mailer
// code in field 1): folder 2, size 3, subject 4, sender 5, date 6, attachment
// 7, compressed 11, version 13 (its first character; "2" without it; the mark
// after it, C_RJDataMailInfo::VersionText). Null for
// a short line or a code other than the single digits 5 to 9.
std::unique_ptr<I_RJData> MakeListedMailItem(const QStringList& fields);

// Lets the listing container build mail items: call once at start.
void InstallMailItemFactory();
