#pragma once

// Drives as mount points, for the drive lists and labels of the GUI.

#include "base/DisplayLabels.h"

#include <QString>
#include <QStringList>

// The file-system label of the path's drive; without one, the name of the
// drive's kind (fixed, removable, remote) from the labels; else "".
QString GetVolumeDisplayName(const QString& path, const C_RJDisplayLabels& labels);

// The mount points of the drive kinds listed in `kinds` (','-separated numbers,
// the fixed kind 3 always included), in mount-table order, each once.
QStringList Gethardrive(const QString& kinds);
