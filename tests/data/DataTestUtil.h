#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "support/Process.h"

// Runs the independent struct dumper over a string list; `ok` is false when
// one of its layout checks failed. The result is the entries' bytes, each
// followed by a zero byte when `nulSeparated`.
QByteArray DumpStringFile(const QString& dataPath, bool kept, bool nulSeparated, bool* ok);

// The entries of a dump made with nulSeparated, as UTF-8 texts.
QStringList SplitDump(const QByteArray& dump);

// The standard output of a program run with stdin from a byte array; its
// standard error goes on to the test's, so that a failing tool explains itself.
QByteArray ProgramOutput(const QString& program, const QStringList& args, const QByteArray& input = {},
                         int* exitCode = nullptr);
