#pragma once

#include <QString>

// Hands a downloaded update to the installer program: writes its one-line
// instruction file "installer.cfg" into the Installer folder and starts
// "RJInstaller" there, which waits for this program to end, puts the new
// files in place and starts the program again.
class C_RJInstall {
public:
    C_RJInstall();   // the install mode from the application centre; texts empty

    void SetExeName(const QString& name) { m_exeName = name; }            // " " without the GUI
    void SetGuiAppName(const QString& name) { m_guiAppName = name; }      // "" without the GUI
    void SetAppName(const QString& name) { m_appName = name; }
    void SetServiceExeName(const QString& name) { m_serviceExeName = name; }

    // True once the file is written and the installer started. False, and
    // nothing started, without an Installer folder; false, logged and the
    // file kept, when the installer cannot be started.
    bool Install();

private:
    // "v1|service|<app>|<service exe>|<exe>|<GUI app>".
    QString Line() const;

    int m_installMode = 0;
    QString m_exeName;
    QString m_guiAppName;
    QString m_appName;
    QString m_serviceExeName;
};
