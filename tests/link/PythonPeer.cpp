/*
 * Starts the peer script as a child process whose error output goes to the test's own, leaving
 * standard output for the lines a test reads. Start comes first, ReadLine then takes one line at a
 * time, and Finish expects a normal exit with code 0. The destructor kills a child still running.
 */
#include "PythonPeer.h"

#include "support/Process.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

PythonPeer::~PythonPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void PythonPeer::Start(const QStringList& arguments)
{
    const QString script = qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/tools/rjpeer.py";
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(PythonProgram(), QStringList{script} + arguments);
    ASSERT_TRUE(m_process.waitForStarted(10000));
}

QString PythonPeer::ReadLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        // The wait can also fail because the child ended, so a complete line already buffered is
        // still returned.
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return m_process.canReadLine() ? QString::fromLatin1(m_process.readLine()).trimmed() : QString();
    }
    return QString::fromLatin1(m_process.readLine()).trimmed();
}

QStringList PythonPeer::Finish(int timeoutMs)
{
    EXPECT_TRUE(m_process.waitForFinished(timeoutMs));
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
    const QString rest = QString::fromLatin1(m_process.readAllStandardOutput()).trimmed();
    // Splitting an empty string would give a list of one empty line.
    return rest.isEmpty() ? QStringList() : rest.split('\n');
}
