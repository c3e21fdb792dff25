#pragma once

#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points SOLVANTA_HOME, SOLVANTA_PLATFORM_ROOT, HOME and XDG_* at folders of a
// fresh temporary tree, so no test touches the real home or program folder.
class TempEnv {
public:
    TempEnv();
    ~TempEnv();

    QString Root() const;          // ends with '/'
    QString Home() const;          // SOLVANTA_HOME (the program folder)
    QString PlatformRoot() const;  // SOLVANTA_PLATFORM_ROOT
    QString UserHome() const;      // HOME
    QString Path(const QString& relative) const { return Root() + relative; }

private:
    QTemporaryDir m_dir;
};

// Base fixture that gives every test its own TempEnv.
class TempEnvTest : public ::testing::Test {
protected:
    TempEnv env;
};

// Reads and writes whole files in tests.
QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);
// Every file below `folder`, by what follows `folder` in its path.
QMap<QString, QByteArray> ReadTree(const QString& folder);

// Links a program or library of the build into the test's program folder.
inline void LinkIntoProgramFolder(const TempEnv& env, const QString& name)
{
    ASSERT_TRUE(QFile::link(qEnvironmentVariable("SOLVANTA_TEST_BIN_DIR") + "/" + name, env.Home() + name));
}
