#pragma once

// File facts that Windows keeps and Linux does not, or keeps otherwise.

#include <QString>

// Linux has no short (8.3) names: the path as it stands.
QString GetShortPath(const QString& path);
// Linux executables carry no version resource: always "".
QString GetFileVersion(const QString& path);
// The target of a symbolic link (a relative target taken from the link's
// folder); "" for a path that is no link. A link that cannot be read is logged.
QString GetTargetLink(const QString& path);
