#pragma once

#include <QProcess>

#include <string>

// The stand-in executable as a separate process, stopped by its process id.
class ServiceProcess {
public:
    struct Args {
        std::string dir;
        std::string certsDir;       // empty: the build's test certificates
        int port = 0;
        std::string logFile;
        bool tls12Only = false;
        bool demo = false;
    };

    explicit ServiceProcess(Args args);
    ~ServiceProcess();

    // Starts it and waits for its port file; false when it did not come up.
    bool Start(int timeoutMs = 15000);
    // SIGTERM, then waits; the exit code, or -1 when it crashed or did not end.
    int Stop(int timeoutMs = 10000);

    int Port() const { return m_port; }
    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    qint64 Pid() const { return m_process.processId(); }
    QByteArray Output();            // what it printed so far

private:
    Args m_args;
    QProcess m_process;
    int m_port = 0;
};
