/*
 * Checks the desktop entry that starts the program at login, first the quoting of its Exec value
 * and then the file itself. The file is written, checked with the external tool
 * desktop-file-validate, overwritten and removed. A path that cannot stand on one line must be
 * refused and logged.
 */
#include "platform/AutostartEntry.h"

#include "LogCapture.h"
#include "support/TempEnv.h"

#include <QFile>
#include <QProcess>

class Autostart : public TempEnvTest {};

TEST(AutostartEntry, ExecValueQuotesThePath)
{
    // Two layers of escaping apply. A quote gets a backslash for the quoted argument, and the
    // file's string syntax doubles that backslash. A backslash in the path therefore ends up as
    // four. A percent sign is doubled because a single one starts a field code.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/Solvanta/Solvanta", "\"/opt/Solvanta/Solvanta\" /delayed"},
        {"/a b/S", "\"/a b/S\" /delayed"},
        {"/q\"/S", "\"/q\\\\\"/S\" /delayed"},
        {"/d$x/`c`/S", "\"/d\\\\$x/\\\\`c\\\\`/S\" /delayed"},
        {"/b\\s/S", "\"/b\\\\\\\\s/S\" /delayed"},
        {"/p%u/S", "\"/p%%u/S\" /delayed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::AutostartExecValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
    EXPECT_EQ(plat::AutostartExecValue(QStringLiteral("/d$x/S"), false), QStringLiteral("\"/d\\\\$x/S\""));
}

TEST_F(Autostart, AutostartEntryIsWrittenValidAndRemoved)
{
    const QString entry = env.UserHome() + QStringLiteral(".config/autostart/Solvanta.desktop");
    EXPECT_EQ(plat::AutostartEntryPath(), entry);
    // The second path combines the characters that need escaping, and its entry replaces the first
    // without a removal in between.
    for (const QString& program : {env.Home() + QStringLiteral("Solvanta"),
                                   env.Root() + QStringLiteral("my \"apps\" $HOME 100% `x` \\/Solvanta")}) {
        ASSERT_TRUE(plat::WriteAutostartEntry(program));
        const QByteArray text = ReadAll(entry);
        EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=Solvanta\nExec=\"")) << text.constData();
        EXPECT_TRUE(text.endsWith("\" /delayed\n"));

        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().constData();
        // The message above reads the output only on failure, so warnings given along with exit
        // code 0 are still there to be found.
        EXPECT_TRUE(validate.readAllStandardOutput().trimmed().isEmpty());
    }
    ASSERT_TRUE(plat::WriteAutostartEntry(env.Home() + QStringLiteral("Solvanta"), false));
    EXPECT_TRUE(ReadAll(entry).endsWith("Exec=\"" + env.Home().toUtf8() + "Solvanta\"\n"));
    EXPECT_TRUE(plat::RemoveAutostartEntry());
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(plat::RemoveAutostartEntry()) << "removing an absent entry is no failure";
}

TEST_F(Autostart, AutostartRefusesAPathWithAControlCharacter)
{
    LogCapture log;
    // The line break would end the Exec value and turn the rest of the path into a line of its
    // own.
    EXPECT_FALSE(plat::WriteAutostartEntry(env.Home() + QStringLiteral("x\nExec=/bin/evil")));
    EXPECT_FALSE(plat::WriteAutostartEntry(env.Home() + QStringLiteral("x\ty")));
    EXPECT_FALSE(QFile::exists(plat::AutostartEntryPath()));
    // One line for each refused call.
    ASSERT_EQ(log.Lines().size(), 2);
    EXPECT_TRUE(log.Lines()[0].startsWith(QStringLiteral("1 -Error-AutostartEntry::Write() > ")));
}
