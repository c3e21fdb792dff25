#pragma once

#include <QString>

// Readers of the vault's short text replies (no network involved).

// The login reply: '1' accepted, '0' refused (0), any other first character
// refused with 1. An empty reply gives 0 and leaves `accepted` as it was.
int ReadVaultLogin(const QString& reply, bool& accepted);

// The size reply "SIZE=<n>": the decimal number after the first '=' (the whole
// reply when there is none); 0 when no number starts there.
qint64 ReadVaultSize(const QString& reply);

// The space reply "SPACE_MAX=<max>|SPACE_USED=<used>", prefixes removed by
// length. Empty: 0, nothing set; starting "ERROR" or fewer than two items: 1.
int ReadVaultSpace(const QString& reply, qint64& used, qint64& maximum);

// The link reply "<prefix>|<key>": false, nothing set, for fewer than two items.
bool ReadVaultLink(const QString& reply, QString& link, QString& key);
