// The one rule for update file names, seen from both sides: every name the
// updater takes from the list, the installer applies; every name it refuses,
// the installer refuses too (in its list file and when asked to apply it).
#include "InstallFiles.h"
#include "base/ConfigFile.h"
#include "base/InstallHandoff.h"
#include "net/UpdateList.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString kUpdateUrl = QStringLiteral("https://127.0.0.1:8443/current_c.cgi");
const QString kCrc = QStringLiteral("$3610A686"); // CRC-32 of "hello"

bool UpdaterTakes(const QString& name)
{
    C_RJConfigFile store;
    C_RJUpdateTable table;
    const S_RJUpdateListOutcome outcome = ReadUpdateList(
        name + "=" + kCrc + "=https://127.0.0.1:8443/updates/x.gz", store,
        {kUpdateUrl, [](const QString&, const QString&) { return true; }, table});
    return outcome.found && !outcome.refused;
}

class UpdateNameRule : public TempEnvTest {
protected:
    // Hands the name to the installer's apply step, with a file of that name
    // in its source folder where the system allows one.
    bool InstallerApplies(const QString& name)
    {
        const QString source = env.Path("source/");
        const QString program = env.Path("program/");
        const QString installer = program + "Installer/";
        QDir(source).removeRecursively();
        QDir(program).removeRecursively();
        QDir().mkpath(source);
        QDir().mkpath(installer);
        QFile file(source + name);
        if (!name.contains(QLatin1Char('/')) && file.open(QIODevice::WriteOnly))
            file.write("hello");
        file.close();
        C_InstallFiles apply(source, program, installer, {{name, kCrc}}, [](const QString&) {});
        const bool applied = apply.Apply();
        EXPECT_EQ(applied, QFile::exists(program + name) && ReadAll(program + name) == "hello");
        return applied;
    }
};

TEST_F(UpdateNameRule, TheUpdaterAndTheInstallerTakeTheSameNames)
{
    RecordingLogger logger;
    struct Case {
        QString name;
        bool allowed;
    };
    const Case cases[] = {
        {"Solvanta", true},
        {"libRJTar.so", true},
        {"readme file.txt", true},
        {".hidden", false},
        {"..", false},
        {"a..b", false},
        {"c:x", false},
        {"a\\b", false},
        {"lib/x.so", false},
        {"../x", false},
        {QStringLiteral("a\tb"), false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(UpdaterTakes(c.name), c.allowed);
        EXPECT_EQ(InstallerApplies(c.name), c.allowed);
        EXPECT_EQ(ParseInstallList((kCrc + " " + c.name + "\n").toUtf8()).has_value(), c.allowed);
    }
    // An installer file goes to the Installer folder by the updater's own copy,
    // a setup is run by the updater: the installer puts neither in place.
    EXPECT_TRUE(UpdaterTakes(QStringLiteral("Installer/RJInstaller")));
    EXPECT_FALSE(UpdaterTakes(QStringLiteral("Installer/.hidden")));
    EXPECT_TRUE(UpdaterTakes(QStringLiteral("setup_new.exe")));
    EXPECT_FALSE(InstallerApplies(QStringLiteral("setup_new.exe")));
}

TEST(InstallList, ReadsBackWhatWasWrittenAndRefusesADamagedList)
{
    const QList<S_RJInstallEntry> files{{"Solvanta", "$0A1B2C3D"}, {"lib é.so", "$00000000"}};
    EXPECT_EQ(FormatInstallList(files), "$0A1B2C3D Solvanta\n$00000000 lib \xc3\xa9.so\n");
    EXPECT_EQ(ParseInstallList(FormatInstallList(files)), files);
    EXPECT_EQ(ParseInstallList(""), QList<S_RJInstallEntry>());
    for (const QByteArray& damaged :
         {QByteArray("$0A1B2C3D Solvanta"), QByteArray("$0a1b2c3d Solvanta\n"), QByteArray("0A1B2C3D Solvanta\n"),
          QByteArray("$0A1B2C3DSolvanta\n"), QByteArray("$0A1B2C3D Solvanta\n$0A1B2C3D Solvanta\n"),
          QByteArray("$0A1B2C3D \xff\n")}) {
        SCOPED_TRACE(damaged.toStdString());
        EXPECT_FALSE(ParseInstallList(damaged));
    }
}

TEST(InstallJournal, ReadsBackWhatWasWrittenAndRefusesADamagedJournal)
{
    const QString sha(64, QLatin1Char('0'));
    const QString sha2 = QString(63, QLatin1Char('a')) + QLatin1Char('9');
    // "old" is in the earlier form: its name alone.
    const S_RJInstallJournal journal{
        true, {{"Solvanta", true, 12345, sha2}, {"added é.dat", false, 0, sha}, {"old", true, 0, {}}}};
    const QByteArray written = "committed\n"
                               "replace Solvanta:12345:"
                               + sha2.toLatin1() + "\nadd added \xc3\xa9.dat:0:" + sha.toLatin1()
                               + "\nreplace old\n";
    EXPECT_EQ(FormatInstallJournal(journal), written);
    const auto back = ParseInstallJournal(FormatInstallJournal(journal));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->committed);
    EXPECT_EQ(back->files, journal.files);
    EXPECT_FALSE(ParseInstallJournal("swapping\n")->committed);
    const QByteArray hex = sha.toLatin1();
    const QByteArray damagedJournals[] = {
        QByteArray(),
        "swapping",
        "done\n",
        "swapping\nreplace ../x\n",
        "swapping\nmove Solvanta\n",
        "swapping\nadd a\nreplace a\n",
        "swapping\nadd \xff\n",
        "swapping\nadd a:12\n",
        "swapping\nadd a:12:" + hex + ":x\n",
        "swapping\nadd a::" + hex + "\n",
        "swapping\nadd a:012:" + hex + "\n",
        "swapping\nadd a:-1:" + hex + "\n",
        "swapping\nadd a:+1:" + hex + "\n",
        "swapping\nadd a:1:" + hex.chopped(1) + "\n",
        "swapping\nadd a:1:" + sha2.toUpper().toLatin1() + "\n",
        "swapping\nadd :1:" + hex + "\n",
    };
    for (const QByteArray& damaged : damagedJournals) {
        SCOPED_TRACE(damaged.toStdString());
        EXPECT_FALSE(ParseInstallJournal(damaged));
    }
}

TEST(InstallResult, AnythingButAppliedIsAFailureWithItsReason)
{
    EXPECT_TRUE(ParseInstallResult(FormatInstallResult({true, QString()})).applied);
    const S_RJInstallResult failed = ParseInstallResult(FormatInstallResult({false, "bad CRC (x)\nsecond"}));
    EXPECT_FALSE(failed.applied);
    EXPECT_EQ(failed.reason, QStringLiteral("bad CRC (x) second"));
    for (const QByteArray& other : {QByteArray(), QByteArray("applied"), QByteArray("applied\nmore\n")}) {
        SCOPED_TRACE(other.toStdString());
        const S_RJInstallResult result = ParseInstallResult(other);
        EXPECT_FALSE(result.applied);
        EXPECT_EQ(result.reason, QStringLiteral("unreadable result of the installer"));
    }
}

} // namespace
