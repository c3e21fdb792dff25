#include "ServiceProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>

ServiceProcess::ServiceProcess(Args args) : m_args(std::move(args))
{
    if (m_args.certsDir.empty())
        m_args.certsDir = SOLVANTA_TEST_CERTS_DIR;
}

ServiceProcess::~ServiceProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        Stop();
}

bool ServiceProcess::Start(int timeoutMs)
{
    const QString portFile = QString::fromStdString(m_args.dir + ".port");
    // A port file left by an earlier run would otherwise be read as this child's port.
    QFile::remove(portFile);
    QStringList args{"--dir", QString::fromStdString(m_args.dir), "--certs",
                     QString::fromStdString(m_args.certsDir), "--port", QString::number(m_args.port),
                     "--port-file", portFile};
    if (!m_args.logFile.empty())
        args << "--log" << QString::fromStdString(m_args.logFile);
    if (m_args.tls12Only)
        args << "--tls12-only";
    if (m_args.demo)
        args << "--demo";
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(SOLVANTA_SERVICE_EXE, args);
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    QElapsedTimer timer;
    // This wait has its own timeoutMs after waitForStarted, so Start can take up to about twice
    // that.
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            m_port = file.readAll().trimmed().toInt();
            // A file that exists but is still empty reads as 0, and the loop tries again.
            if (m_port > 0)
                return true;
        }
        if (m_process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}

int ServiceProcess::Stop(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QByteArray ServiceProcess::Output()
{
    // Waits at most 200 ms for fresh output. Reading drains the buffer, so a call returns only
    // what came since the last one.
    m_process.waitForReadyRead(200);
    return m_process.readAllStandardOutput();
}
