#pragma once

#include "data/DataLVFormat.h"

#include <QString>

// The compare against a plain linear scan: a random listing (several versions
// per key, the same path in categories 0, 2, 3 and 4, mixed case, non-ASCII
// text, "||" in paths, mail lines, short and malformed lines) and random local
// files (listed with the newest date, listed with another date, unlisted).
// Runs under the test's TempEnv with the special folders under `root`. The
// mail factory (may be null) turns the listing's mail lines into items.
// Returns "" when the compare's result equals the scan's, else what differs.
QString CheckCompareAgainstLinearScan(unsigned seed, const QString& root, const MailItemFactory& mailFactory);
