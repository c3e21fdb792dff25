#pragma once

#include <QString>

// The disk lines of a problem report: "Installation Disk (<drive>) :<free> Go /
// <total> Go", then, when a temporary folder is set, "\nTemporary Disk (...)
// ...", then "\n". The drive is the mount point that holds the folder; sizes
// in GB with three decimals.
QString GetDiskReport();
