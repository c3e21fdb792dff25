#pragma once

#include <QString>

// Whether a stored item's reference, as the service's listing gives it, may
// name files of the Backup folder: not empty, not ".", no '/', '\', "..", or
// control character. A refused reference is neither downloaded nor written.
bool IsSafeReference(const QString& reference);
