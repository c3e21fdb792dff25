#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// The instruction file "installer.cfg": one Latin-1 line without line end,
// "v1|service|<application>|<service program>|<program or ' '>|<GUI name>".
struct S_InstallerConfig {
    QString appName;
    QString serviceExe;
    QString exe;          // " " when the program ran without its window
    QString guiName;

    // The program to start once the files are in place.
    QString ProgramToStart() const { return exe == QLatin1String(" ") ? serviceExe : exe; }
};

// Nothing for anything but exactly six fields of the known version and mode,
// a non-empty application name and bare program names.
std::optional<S_InstallerConfig> ParseInstallerConfig(const QByteArray& bytes);

// Non-empty, not "." or "..", no '/', '\' or control character.
bool IsBareFileName(QStringView name);
