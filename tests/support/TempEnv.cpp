/*
 * Builds a temporary folder tree, then redirects the process's environment into it; every path
 * getter derives from that one folder. The free functions move whole files between disk and
 * memory, so a test can prepare input and compare results by content.
 */
#include "support/TempEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdlib>

namespace {
void setEnv(const char* name, const QString& value)
{
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}
} // namespace

TempEnv::TempEnv()
    : m_dir(QDir::tempPath() + QStringLiteral("/solvanta-test-XXXXXX"))
{
    // Checked before the first setEnv, so a failure leaves the environment as it was.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create the test's temporary folder");
    const QString root = Root();
    for (const char* sub : {"home", "platform", "user", "user/.config", "user/.local/share",
                            "user/.cache", "runtime", "tmp"})
        QDir().mkpath(root + QLatin1String(sub));
    // The XDG rules want the runtime folder open to its owner alone, whereas mkpath follows the
    // umask.
    QFile::setPermissions(root + QStringLiteral("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnv("SOLVANTA_HOME", Home());
    setEnv("SOLVANTA_PLATFORM_ROOT", PlatformRoot());
    setEnv("HOME", root + QStringLiteral("user"));
    setEnv("XDG_CONFIG_HOME", root + QStringLiteral("user/.config"));
    setEnv("XDG_DATA_HOME", root + QStringLiteral("user/.local/share"));
    setEnv("XDG_CACHE_HOME", root + QStringLiteral("user/.cache"));
    setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("runtime"));
    setEnv("TMPDIR", root + QStringLiteral("tmp"));
}

TempEnv::~TempEnv() = default;

QString TempEnv::Root() const { return m_dir.path() + QLatin1Char('/'); }
QString TempEnv::Home() const { return Root() + QStringLiteral("home/"); }
QString TempEnv::PlatformRoot() const { return Root() + QStringLiteral("platform/"); }
QString TempEnv::UserHome() const { return Root() + QStringLiteral("user/"); }

// A file that cannot be opened reads as empty, so an empty result does not prove that the file
// exists.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QMap<QString, QByteArray> ReadTree(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        // The key is cut by length: for "/t/a/" the file "/t/a/b/c" becomes "b/c", but for "/t/a"
        // it becomes "/b/c".
        files.insert(path.mid(folder.size()), ReadAll(path));
    }
    return files;
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    // Drops the last part of the path: "/t/a/f.txt" creates "/t/a".
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes);
}
