#pragma once

// System facts for the problem report, the free space of a disk, the user's
// name, and switching the computer off after a scheduled backup.

#include <QString>

class SystemInfo {
public:
    SystemInfo();
    virtual ~SystemInfo();

    // The kind of the report table; always 0 ("Win_Unknown") here, as no Windows
    // version record exists.
    int GetKind() const { return m_kind; }
    // The system's name and kernel release: PRETTY_NAME + " (Build " + release + ")\n".
    QString GetServicePackText() const { return m_servicePack; }

    // The report name of a kind; "Unknow" outside the table.
    static QString KindName(int kind);

private:
    int m_kind = 0;
    QString m_servicePack;
};

// "OS : " + kind name + " " + service-pack text + "\n".
QString GetOSReport();
// "Total Memory : <MB>Mo\nFree Memory : <MB>Mo\n", MB with three decimals.
QString GetMemoryReport();
// Bytes free to this user on the path's file system, and its size; -1 on failure.
qint64 GetDiskFreeBytes(const QString& path);
qint64 GetDiskTotalBytes(const QString& path);
// The user's name, at most 200 characters; "" on failure.
QString GetUserNameText();
// Asks the system to switch off (or restart); true when it accepted.
bool ShutdownComputer(bool reboot);
