// solvanta-service: the local HTTPS stand-in of the backup service, for tests
// and the demo. Never shipped.
//   solvanta-service --dir D --certs C [--port N] [--port-file F] [--log L]
//                    [--tls12-only] [--demo [--demo-outlook]] [--news N]
// N is the folder of the pages served under /news/.
#include "ServiceStandIn.h"
#include "demo.h"

#include <QFileInfo>
#include <QSaveFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int Usage()
{
    std::cerr << "usage: solvanta-service --dir D --certs C [--port N] [--port-file F] [--log L]"
                 " [--tls12-only] [--demo [--demo-outlook]] [--news N]\n";
    return 2;
}

bool WritePortFile(const std::string& path, int port)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a script waiting for the
    // port file never reads it half written.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(port) + "\n");
    return file.commit();
}

// Applies D/faults.txt whenever its time stamp or size changes.
class FaultFileWatcher {
public:
    explicit FaultFileWatcher(svc::ServiceStandIn& service)
        : m_service(service), m_path(QString::fromStdString(service.options().dir + "/faults.txt")) {}

    void Poll()
    {
        const QFileInfo info(m_path);
        // The size is part of the stamp to catch a rewrite that leaves the time unchanged. A
        // missing file gives an empty stamp, equal to the initial m_stamp, so nothing is applied
        // until a file appears.
        const QString stamp = info.exists()
            ? info.lastModified().toString(Qt::ISODateWithMs) + "/" + QString::number(info.size())
            : QString();
        if (stamp == m_stamp)
            return;
        m_stamp = stamp;
        // When the file was deleted the stream fails to open and the text stays empty; the faults
        // set before are still cleared below.
        std::ifstream in(m_path.toStdString(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const svc::FaultFile file = svc::ParseFaultFile(text.str());
        for (const std::string& line : file.errors)
            std::cerr << "solvanta-service: fault line not understood: " << line << "\n";
        // Cleared first, so the active faults mirror the file instead of piling up at each change.
        // Lines that were not understood are reported, and the others still apply.
        m_service.faults().Clear();
        for (const svc::Fault& fault : file.faults)
            m_service.faults().Add(fault);
        m_service.Refuse(file.refuse);
    }

private:
    svc::ServiceStandIn& m_service;
    QString m_path;
    QString m_stamp;
};

} // namespace

int main(int argc, char** argv)
{
    svc::Options options;
    std::string portFile, logFile;
    bool demo = false;
    bool demoOutlook = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches no branch that needs one and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--dir" && hasValue)
            options.dir = argv[++i];
        else if (arg == "--certs" && hasValue)
            options.certsDir = argv[++i];
        else if (arg == "--port" && hasValue)
            options.port = std::atoi(argv[++i]);
        else if (arg == "--port-file" && hasValue)
            portFile = argv[++i];
        else if (arg == "--log" && hasValue)
            logFile = argv[++i];
        else if (arg == "--tls12-only")
            options.tls12Only = true;
        else if (arg == "--demo")
            demo = true;
        else if (arg == "--demo-outlook")
            demoOutlook = true;
        else if (arg == "--news" && hasValue)
            options.newsDir = argv[++i];
        else
            return Usage();
    }
    // atoi turns text that is no number into 0, which passes this check.
    if (options.dir.empty() || options.certsDir.empty() || options.port < 0 || options.port > 65535)
        return Usage();

    // Signals are taken by sigtimedwait below; the server threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before the service exists, because threads take over the mask of the thread that
    // creates them. A signal left unblocked in one of them would end the process without reaching
    // Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The account is written to the folder before the service is built on it; the update list
    // lives in the service object and has to wait for it.
    if (demo)
        svc::SetUpDemo(options.dir, demoOutlook);
    svc::ServiceStandIn service(options);
    if (demo)
        svc::SetUpDemoUpdates(service);
    if (!logFile.empty())
        service.log().SetFile(logFile);
    FaultFileWatcher watcher(service);
    if (!service.Start()) {
        std::cerr << "solvanta-service: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    // The first poll comes before the address is printed or the port file written, so a client
    // that waits for either meets the faults from its first request.
    watcher.Poll();
    std::cout << service.BaseUrl() << std::endl;
    if (!portFile.empty() && !WritePortFile(portFile, service.Port())) {
        std::cerr << "solvanta-service: cannot write " << portFile << "\n";
        return 1;
    }

    const timespec tick{0, 200 * 1000 * 1000};
    while (true) {
        // Returns -1 once the 200 ms tick has passed without a signal, and the loop then polls. A
        // changed fault file is thus noticed within about a fifth of a second, and a stop signal
        // at once.
        const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
        if (sig == SIGTERM || sig == SIGINT)
            break;
        watcher.Poll();
    }
    service.Stop();
    return 0;
}
