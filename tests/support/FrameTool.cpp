/*
 * Each call starts the Python script once, waits for it and reads its trimmed standard output;
 * frames cross between the processes as hexadecimal text. Decoding puts the frames on one command
 * line and splits the answer at line ends, and encoding turns the printed digits back into bytes.
 */
#include "support/FrameTool.h"

#include "support/Process.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {
QString RunFrameTool(const QStringList& arguments)
{
    const QString script = qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/tools/rjframe.py";
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PYTHONIOENCODING", "utf-8");
    process.setProcessEnvironment(environment);
    process.start(PythonProgram(), QStringList{script} + arguments);
    const bool ended = process.waitForFinished(30000);
    // EXPECT records a failure without leaving, so the caller still gets whatever was printed.
    EXPECT_TRUE(ended);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
}

QStringList FrameToolDecodeAll(const QList<QByteArray>& frames)
{
    QStringList arguments{"decode"};
    for (const QByteArray& frame : frames)
        arguments << QString::fromLatin1(frame.toHex());
    return RunFrameTool(arguments).split('\n');
}

QString FrameToolDecode(const QByteArray& frame)
{
    return FrameToolDecodeAll({frame}).value(0);
}

QByteArray FrameToolEncode(const QStringList& arguments)
{
    return QByteArray::fromHex(RunFrameTool(QStringList{"encode"} + arguments).toLatin1());
}
