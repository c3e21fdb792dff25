#include "data/StagedFiles.h"

#include "DataTestUtil.h"
#include "base/Utils.h"
#include "data/RestoredFile.h"
#include "support/DeepPath.h"
#include "support/RecordingSink.h"
#include "support/SeenNow.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class StagedFilesTest : public TempEnvTest {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(user)); }

    QList<S_RJStagedEntry> Entries() const
    {
        return C_RJStagedFiles::ReadRecord(QFile::exists(record) ? ReadAll(record) : QByteArray());
    }
    QByteArrayList Recorded() const
    {
        QByteArrayList paths;
        for (const S_RJStagedEntry& entry : Entries())
            paths << entry.path;
        return paths;
    }
    // A record line of what a run made at `path`, as it writes it.
    static QByteArray MadeLine(const QString& path)
    {
        return "+" + QFile::encodeName(path).toPercentEncoding("/") + " " + SeenNow(path).ToText().toLatin1() + " "
               + SeenNow(GetDirPart(path)).ToText().toLatin1() + "\n";
    }
    // A line of an earlier version, or of a run killed while it made the entry.
    static QByteArray PathLine(const QString& path)
    {
        return "+" + QFile::encodeName(path).toPercentEncoding("/") + "\n";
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
    // Each with what was made and the folder it was made in.
    for (const S_RJStagedEntry& entry : Entries()) {
        const QString path = QFile::decodeName(entry.path);
        EXPECT_TRUE(entry.made.Known());
        EXPECT_EQ(entry.made, SeenNow(path));
        EXPECT_EQ(entry.folder, SeenNow(GetDirPart(path)));
    }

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
    for (const QString& path : {left, folder, away})
        text += MadeLine(path);
    for (const QString& path : {cancelled, notOurs, notOurFolder, link, cut})
        text += PathLine(path);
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

// What a line names is removed only where it still is what the run made.
// A line that names no device and inode (an earlier version's) removes only
// this user's file, or private folder of this user's files, reached without
// following a link. The others stay, their lines dropped and logged once.
TEST_F(StagedFilesTest, TheStartRemovesOnlyWhatTheRunMade)
{
    const QString other = env.Path("other/");
    ASSERT_TRUE(QDir().mkpath(other));
    struct Case {
        const char* name;
        // Lays out the leftover at `path` and what it stands for; the record's lines.
        std::function<QByteArray(const QString& path)> lay;
        bool removed;
        const char* logged;
    };
    const Case cases[] = {
        {"a file made there",
         [&](const QString& path) {
             WriteAll(path, "half");
             return MadeLine(path);
         },
         true, "Fichier d'une restauration interrompue supprime : "},
        {"its folder renamed and replaced by a link to a folder holding a file of its name",
         [&](const QString& path) {
             WriteAll(path, "half");
             const QByteArray line = MadeLine(path);
             const QString folder = GetDirPart(path).chopped(1);
             EXPECT_TRUE(QDir().rename(folder, folder + " moved"));
             WriteAll(other + GetNamePart(path), "the user's");
             EXPECT_TRUE(QFile::link(other, folder));
             return line;
         },
         false, "Dossier change depuis la restauration, rien supprime : "},
        {"another file put in its place",
         [&](const QString& path) {
             WriteAll(path, "half");
             const QByteArray line = MadeLine(path);
             EXPECT_TRUE(QFile::rename(path, path + ".old"));
             WriteAll(path, "the user's");
             return line;
         },
         false, "Pas ce que la restauration a cree, laisse : "},
        {"gone since",
         [&](const QString& path) {
             WriteAll(path, "half");
             const QByteArray line = MadeLine(path);
             EXPECT_TRUE(QFile::remove(path));
             return line;
         },
         false, "Deja parti : "},
        {"an earlier version's line: this user's file",
         [&](const QString& path) {
             WriteAll(path, "half");
             return PathLine(path);
         },
         true, "Fichier d'une restauration interrompue supprime : "},
        {"an earlier version's line: a private folder of this user's files",
         [&](const QString& path) {
             WriteAll(path + "/abook.mab", "half");
             WriteAll(path + "/.kept-0", "old");
             EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
             return PathLine(path);
         },
         true, "Dossier d'une restauration interrompue supprime : "},
        {"an earlier version's line through a link",
         [&](const QString& path) {
             const QString folder = GetDirPart(path).chopped(1);
             EXPECT_TRUE(QDir().rmdir(folder));
             WriteAll(other + GetNamePart(path), "the user's");
             EXPECT_TRUE(QFile::link(other, folder));
             return PathLine(path);
         },
         false, "Dossier change depuis la restauration, rien supprime : "},
        {"an earlier version's line: a folder others may enter",
         [&](const QString& path) {
             WriteAll(path + "/a.txt", "the user's");
             return PathLine(path);
         },
         false, "Pas ce que la restauration a cree, laisse : "},
        {"an earlier version's line: a private folder holding a folder",
         [&](const QString& path) {
             WriteAll(path + "/sub/a.txt", "the user's");
             EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
             return PathLine(path);
         },
         false, "Dossier laisse, il ne tient pas que des fichiers de la restauration : "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = env.Path("case " + QString::number(n) + "/");
        const QString path = folder + ".solvanta-restore-Case" + QString::number(n++).rightJustified(2, '0');
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteAll(record, c.lay(path));
        const QByteArray before = ProgramOutput("find",
                                                {"-P", env.Root(), "-path", record, "-prune", "-o", "-print"});
        RecordingLogger log;
        C_RJStagedFiles::Start(env.Home());
        EXPECT_FALSE(QFile::exists(record));
        EXPECT_TRUE(log.Has(QString::fromLatin1(c.logged) + path)) << log.Lines().join('\n').toStdString();
        QByteArray after = ProgramOutput("find", {"-P", env.Root(), "-path", record, "-prune", "-o", "-print"});
        if (c.removed)
            EXPECT_FALSE(QFileInfo::exists(path));
        else
            EXPECT_EQ(after, before);
        // Logged once: the line is gone.
        RecordingLogger again;
        C_RJStagedFiles::Start(env.Home());
        EXPECT_TRUE(again.Lines().isEmpty()) << again.Lines().join('\n').toStdString();
    }
}

// A leftover below a path longer than the system takes in one call goes,
// whether its line names what was made or not.
TEST_F(StagedFilesTest, ALeftoverOfAnyPathLengthGoes)
{
    const QString deep = DeepFolders(24, 200);
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made);
        const QString relative = deep + (made ? "/.solvanta-restore-Deep01" : "/.solvanta-restore-Deep02");
        const QString path = user + relative;
        ASSERT_GT(QFile::encodeName(path).size(), 4096);
        ASSERT_TRUE(WriteDeepFile(user, relative, "half"));
        ASSERT_TRUE(SeenNow(path).Known());
        WriteAll(record, made ? MadeLine(path) : PathLine(path));
        ASSERT_EQ(Entries().value(0).folder.Known(), made);
        C_RJStagedFiles::Start(env.Home());
        EXPECT_FALSE(SeenNow(path).Known());
        EXPECT_TRUE(SeenNow(user + deep).Known());
        EXPECT_FALSE(QFile::exists(record));
    }
    RemoveTree(user);
}

} // namespace
