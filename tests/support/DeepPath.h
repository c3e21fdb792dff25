#pragma once

#include "support/Process.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Paths longer than the system takes in one call (4096 bytes), made and
// checked by outside programs that go one folder at a time.

// `count` folder names of `length` bytes each ("a..a/b..b/..."), no '/' at the end.
QString DeepFolders(int count, int length);
// Writes the file root + relative by Python with dir_fd, making root and its folders;
// `mtime` in seconds since 1970 when not negative.
bool WriteDeepFile(const QString& root, const QString& relative, const QByteArray& bytes, qint64 mtime = -1);
// sha256sum with the arguments, run in the folder of root + relative (reached
// by cd one folder at a time), fed `input`.
ProgramResult Sha256InDeepFolder(const QString& root, const QString& relative, const QStringList& args,
                                 const QByteArray& input = {});
