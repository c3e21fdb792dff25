#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs an outside program (no shell) to completion, feeding it `input`.
struct ProgramResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ProgramResult RunProgram(const QString& program, const QStringList& args, const QByteArray& input = {});

// The Python 3 of the system (installed by scripts/install-deps), else the
// first python3 on PATH. A version manager's wrapper on PATH can take seconds
// to start on a loaded machine.
QString PythonProgram();

// Runs a Python 3 script given as text, with the arguments after it.
ProgramResult RunPython(const QString& script, const QStringList& args = {});

// The CRC-32 of a file by Python's zlib, as the backup writes it: "$" and
// eight upper-case hexadecimal digits.
QString PythonCrc(const QString& path);
