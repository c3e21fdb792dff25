#include "support/Process.h"

#include <QProcess>

ProgramResult RunProgram(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    ProgramResult r;
    if (!p.waitForStarted(30000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProgramResult RunPython(const QString& script, const QStringList& args)
{
    return RunProgram(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
}
