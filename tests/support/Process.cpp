#include "support/Process.h"

#include <QFileInfo>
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

QString PythonProgram()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system : QStringLiteral("python3");
}

ProgramResult RunPython(const QString& script, const QStringList& args)
{
    return RunProgram(PythonProgram(), QStringList{QStringLiteral("-c"), script} + args);
}

QString PythonCrc(const QString& path)
{
    return QString::fromLatin1(
        RunPython(QStringLiteral("import zlib,sys;print('$%08X'%zlib.crc32(open(sys.argv[1],'rb').read()),end='')"),
                  {path})
            .out);
}
