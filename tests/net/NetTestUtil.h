#pragma once

#include "ServiceFixture.h"
#include "base/Command.h"
#include "base/CommandReceive.h"
#include "net/Net.h"
#include "routes.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QThread>

#include <functional>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline QString ToolPath(const QString& name)
{
    return qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/tools/" + name;
}

// A loopback port that was free a moment ago, for outside servers that need a number.
inline int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// An outside server started with --port-file; killed when the object goes.
class PortProcess {
public:
    PortProcess(const QString& program, QStringList args, const QString& portFile)
    {
        args << "--port-file" << portFile;
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(program, args);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000 && m_process.state() != QProcess::NotRunning) {
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly) && (m_port = file.readAll().trimmed().toInt()) > 0)
                return;
            QThread::msleep(20);
        }
    }
    ~PortProcess()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int Port() const { return m_port; }
    bool WaitForExit(int ms) { return m_process.waitForFinished(ms); }

private:
    QProcess m_process;
    int m_port = 0;
};

// Keeps (id, first, second) of every progress command; may act on each one.
class RecordingReceiver : public I_RJCommandReceive {
public:
    struct Entry {
        quint32 id;
        quint64 first;
        quint64 second;
    };
    void CommandReceive(I_RJCommand* command) override
    {
        Entry e{command->GetId(), 0, 0};
        command->GetUInt64(0, e.first);
        command->GetUInt64(1, e.second);
        {
            QMutexLocker lock(&m_mutex);
            m_entries.push_back(e);
        }
        if (onCommand)
            onCommand(e);
    }
    std::vector<Entry> Entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    std::function<void(const Entry&)> onCommand;

private:
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
};

// Lists (name, file name, bytes as hex) of each part of a raw captured request.
inline const char kFormPartsScript[] = R"(
import email.parser, email.policy, json, sys
raw = open(sys.argv[1], 'rb').read()
head, _, body = raw.partition(b'\r\n\r\n')
ctype = [l.split(b':', 1)[1].strip() for l in head.split(b'\r\n')[1:] if l.lower().startswith(b'content-type:')][0]
msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(b'Content-Type: ' + ctype + b'\r\n\r\n' + body)
print(json.dumps([[p.get_param('name', header='content-disposition'), p.get_filename() or '',
                   p.get_payload(decode=True).hex()] for p in msg.iter_parts()]))
)";

// capture_server.py over HTTPS (client certificate required): keeps the raw
// bytes of one request in `out` (its port in `out`.port), answers "OK" and ends.
inline PortProcess StartCaptureServer(const std::string& certsDir, const QString& out)
{
    const QString certs = QString::fromStdString(certsDir) + "/";
    QFile::remove(out + ".port");
    return PortProcess(PythonProgram(),
                       {ToolPath("capture_server.py"), "--out", out, "--cert", certs + "server.pem", "--key",
                        certs + "server.key", "--ca", certs + "ca.pem"},
                       out + ".port");
}

// A stand-in, a logger at the default level 2, and one client object.
class NetTest : public ServiceFixture {
protected:
    QString QUrl(const std::string& path) const { return QString::fromStdString(Url(path)); }
    int Get(const std::string& path, QString* reply = nullptr, const QString& dest = QString())
    {
        QString ignored;
        return net.RequestForm(QUrl(path), nullptr, nullptr, dest, reply ? reply : &ignored, QString());
    }
    static QByteArray Blob(qint64 n)
    {
        QByteArray bytes(int(n), '\0');
        for (qint64 i = 0; i < n; ++i)
            bytes[int(i)] = char(svc::BlobByte(quint64(i)));
        return bytes;
    }

    RecordingLogger logger{2};
    C_RJNet net;
};
