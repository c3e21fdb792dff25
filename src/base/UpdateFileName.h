#pragma once

#include <QString>
#include <QStringView>

// The one rule for the names of update files, shared by the updater (which
// refuses an entry that breaks it) and the installer (which applies nothing
// that breaks it), so that nothing announced is later left out.

// A file directly in the program folder: not hidden (so never "." or ".."),
// no '/', '\', ':', ".." or control character.
bool IsUpdateBareName(QStringView name);
// A bare name, or "Installer/" (any case) followed by one.
bool IsUpdateFileName(const QString& name);
// True for a name under "Installer/", whatever the case of that folder part.
bool IsInstallerFileName(const QString& name);
// The name without its folder part.
QString UpdateBareName(const QString& name);
// "setup*.exe" in this exact case: run by the updater, never installed.
bool IsSetupFileName(const QString& name);
