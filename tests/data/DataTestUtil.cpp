#include "DataTestUtil.h"

#include <QProcess>

QByteArray RunProgram(const QString& program, const QStringList& args, const QByteArray& input, int* exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

QByteArray DumpStringFile(const QString& dataPath, bool kept, bool nulSeparated, bool* ok)
{
    QStringList args{QStringLiteral(SV_DATA_TEST_DIR "/stringfile_dump.py"),
                     dataPath, kept ? QStringLiteral("--kept") : QStringLiteral("--open")};
    if (nulSeparated)
        args << QStringLiteral("--nul");
    int code = -1;
    const QByteArray out = RunProgram(QStringLiteral("python3"), args, {}, &code);
    if (ok)
        *ok = code == 0;
    return out;
}

QStringList SplitDump(const QByteArray& dump)
{
    QStringList out;
    int start = 0;
    for (int i = 0; i < dump.size(); ++i) {
        if (dump[i] == '\0') {
            out << QString::fromUtf8(dump.mid(start, i - start));
            start = i + 1;
        }
    }
    return out;
}
