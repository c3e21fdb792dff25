#pragma once

#include <QProcess>
#include <QStringList>

// Runs tests/tools/rjpeer.py, an independent peer of the TCP link, and reads
// what it prints.
class PythonPeer {
public:
    ~PythonPeer();
    void Start(const QStringList& arguments);
    // The next line it prints ("" after timeoutMs).
    QString ReadLine(int timeoutMs = 30000);
    // Waits for its end; the lines it printed since the last ReadLine.
    QStringList Finish(int timeoutMs = 60000);

private:
    QProcess m_process;
};
