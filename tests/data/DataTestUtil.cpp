#include "DataTestUtil.h"


#include <cstdio>

QByteArray ProgramOutput(const QString& program, const QStringList& args, const QByteArray& input, int* exitCode)
{
    const ProgramResult r = RunProgram(program, args, input);
    std::fwrite(r.err.constData(), 1, size_t(r.err.size()), stderr);
    if (exitCode)
        *exitCode = r.exitCode;
    return r.out;
}

QByteArray DumpStringFile(const QString& dataPath, bool kept, bool nulSeparated, bool* ok)
{
    QStringList args{QStringLiteral(SV_DATA_TEST_DIR "/stringfile_dump.py"),
                     dataPath, kept ? QStringLiteral("--kept") : QStringLiteral("--open")};
    if (nulSeparated)
        args << QStringLiteral("--nul");
    int code = -1;
    const QByteArray out = ProgramOutput(PythonProgram(), args, {}, &code);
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
