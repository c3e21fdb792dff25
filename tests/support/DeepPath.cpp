/*
 * Builds long relative paths and hands the work on them to Python scripts. Only the root is opened
 * by its full path; each folder below is entered by its bare name, so no single call sees the
 * whole length. The last name in the relative path is the file.
 */
#include "support/DeepPath.h"

QString DeepFolders(int count, int length)
{
    // DeepFolders(3, 2) gives "aa/bb/cc". The letters start again after 26 folders, and a count of
    // 0 gives an empty string.
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString(length, QLatin1Char(char('a' + i % 26)));
    return names.join(QLatin1Char('/'));
}

bool WriteDeepFile(const QString& root, const QString& relative, const QByteArray& bytes, qint64 mtime)
{
    const QString script = QStringLiteral(R"(
import os, sys
names = sys.argv[2].split('/')
os.makedirs(sys.argv[1], exist_ok=True)
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
for name in names[:-1]:
    try:
        os.mkdir(name, dir_fd=fd)
    except FileExistsError:
        pass
    sub = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = sub
out = os.open(names[-1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=fd)
os.write(out, sys.stdin.buffer.read())
os.close(out)
if int(sys.argv[3]) >= 0:
    os.utime(names[-1], (int(sys.argv[3]), int(sys.argv[3])), dir_fd=fd)
)");
    // The bytes reach the script on its standard input; an uncaught Python error ends it with a
    // code other than 0.
    return RunProgram(PythonProgram(), {QStringLiteral("-c"), script, root, relative, QString::number(mtime)}, bytes)
               .exitCode == 0;
}

ProgramResult Sha256InDeepFolder(const QString& root, const QString& relative, const QStringList& args,
                                 const QByteArray& input)
{
    // A shell's cd keeps the whole path and fails past 4096 bytes; chdir by name does not.
    const QString script = QStringLiteral(R"(
import os, subprocess, sys
os.chdir(sys.argv[1])
for name in sys.argv[2].split('/')[:-1]:
    os.chdir(name)
sys.exit(subprocess.run(['sha256sum'] + sys.argv[3:]).returncode)
)");
    return RunProgram(PythonProgram(), QStringList{QStringLiteral("-c"), script, root, relative} + args, input);
}
