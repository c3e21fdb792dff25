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

// Runs a Python 3 script given as text, with the arguments after it.
ProgramResult RunPython(const QString& script, const QStringList& args = {});
