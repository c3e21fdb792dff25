#pragma once

#include <QtGlobal>

// The percentage of a restored item that a worker's progress command stands
// for: each stage has its range (download, decipher, gunzip; the download and
// decipher ranges are wider when there is nothing to expand), and done/total
// is placed in it, never past its end.
quint16 RestorePercent(quint32 commandId, bool compressed, quint64 done, quint64 total);
