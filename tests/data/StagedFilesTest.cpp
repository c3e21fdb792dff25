#include "data/StagedFiles.h"

#include "data/RestoredFile.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

class StagedFilesTest : public TempEnvTest {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(user)); }

    QByteArrayList Recorded() const
    {
        return C_RJStagedFiles::ReadRecord(QFile::exists(record) ? ReadAll(record) : QByteArray());
    }
    // The files of the program's form in a folder, links left out, as paths.
    static QByteArrayList StagedIn(const QString& folder)
    {
        QByteArrayList paths;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (C_RJStagedFiles::IsStagedName(QFile::encodeName(name)))
                paths << QFile::encodeName(folder + name);
        }
        return paths;
    }
    static std::unique_ptr<C_RJRestoredFile> Stage(const QString& base, const QString& relative)
    {
        auto file = std::make_unique<C_RJRestoredFile>(S_RJRestoreTarget{base, relative, false});
        EXPECT_TRUE(file->Open());
        return file;
    }

    const QString record = env.Home() + "staged.lst";
    // A '%' in the folder's name: the record's own escape character.
    const QString user = env.Path("user 100%/");
};

TEST_F(StagedFilesTest, TheRecordNamesEachStagedFileUntilItIsPutOrDropped)
{
    C_RJStagedFiles::Start(env.Home());
    auto put = Stage(user, "a.txt");
    auto dropped = Stage(user, "sub/b.txt");
    const QByteArrayList putPath = StagedIn(user), droppedPath = StagedIn(user + "sub/");
    ASSERT_EQ(putPath.size(), 1);
    ASSERT_EQ(droppedPath.size(), 1);
    EXPECT_EQ(Recorded(), QByteArrayList({putPath[0], droppedPath[0]}));

    ASSERT_TRUE(put->Seal(std::nullopt, std::nullopt));
    ASSERT_TRUE(put->Put());
    EXPECT_EQ(Recorded(), droppedPath);
    dropped.reset();
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_TRUE(StagedIn(user).isEmpty());
    EXPECT_TRUE(StagedIn(user + "sub/").isEmpty());
    EXPECT_TRUE(QFile::exists(user + "a.txt"));
}

// What a killed run recorded: a file it staged, a folder it staged files in
// (a link in it to elsewhere), one in a folder absent at the next start (a
// drive not mounted), a line cancelled by the next, names not of the
// program's form (a file, a folder), a link of its form and a path that a NUL
// byte would cut short to a file, none of these four removed.
TEST_F(StagedFilesTest, LeftoversGoAtTheStartAndWhatWasOutOfReachAtTheNextRestore)
{
    const QString drive = env.Path("drive/"), elsewhere = env.Path("elsewhere/");
    ASSERT_TRUE(QDir().mkpath(drive));
    const QString left = user + ".solvanta-restore-Ab3dE9", away = drive + ".solvanta-restore-xYz012",
                  cancelled = user + ".solvanta-restore-Cc0000", notOurs = user + "notes.txt",
                  link = user + ".solvanta-restore-Lnk000", folder = user + ".solvanta-restore-D1r000",
                  notOurFolder = user + "carnet", cut = notOurs + QChar(0) + "/.solvanta-restore-Nu1000";
    for (const QString& path : {left, away, cancelled, notOurs, folder + "/a.mab", folder + "/sub/.kept-1",
                                notOurFolder + "/a.mab", elsewhere + "kept.txt"})
        WriteAll(path, "half");
    ASSERT_TRUE(QFile::link(notOurs, link));
    ASSERT_TRUE(QFile::link(elsewhere, folder + "/sub/elsewhere"));
    QByteArray text;
    for (const QString& path : {left, folder, away, cancelled, notOurs, notOurFolder, link, cut})
        text += "+" + QFile::encodeName(path).toPercentEncoding("/") + "\n";
    text += "-" + QFile::encodeName(cancelled).toPercentEncoding("/") + "\n" + "a torn li";
    WriteAll(record, text);
    ASSERT_TRUE(QDir().rename(drive, env.Path("drive-away/")));

    C_RJStagedFiles::Start(env.Home());
    for (const QString& path : {left, folder})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : {cancelled, notOurs, notOurFolder + "/a.mab", elsewhere + "kept.txt"})
        EXPECT_EQ(ReadAll(path), "half") << path.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Recorded(), QByteArrayList({QFile::encodeName(away)}));

    // The drive is back; a restore starts while this process stages a file.
    ASSERT_TRUE(QDir().rename(env.Path("drive-away/"), drive));
    auto staging = Stage(user, "c.txt");
    C_RJStagedFiles::RemoveLeftovers();
    EXPECT_FALSE(QFile::exists(away));
    QByteArrayList stagingPath = StagedIn(user);
    stagingPath.removeAll(QFile::encodeName(cancelled));
    EXPECT_EQ(Recorded(), stagingPath);
    staging.reset();
    EXPECT_FALSE(QFile::exists(record));
}

} // namespace
