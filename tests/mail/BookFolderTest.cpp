#include "mail/BookFolder.h"

#include "data/StagedFiles.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class BookFolderTest : public TempEnvTest {
protected:
    void SetUp() override { C_RJStagedFiles::Start(env.Home()); }
};

// Something other than a folder where the book's folder goes (a link, even
// to a folder, or a file) is refused before anything is written: the files
// never follow a link out of the chosen folder, and nothing is left beside it.
TEST_F(BookFolderTest, ALinkOrAFileInTheFoldersPlaceIsRefused)
{
    const QString chosen = env.Path("Choisi/");
    const QString folder = chosen + "Thunderbird - carnet d'adresses";
    const QString elsewhere = env.Path("ailleurs/");
    WriteAll(env.Path("saved"), "saved book");
    const struct {
        const char* name;
        std::function<void()> make;
        QString logged;
    } cases[] = {
        {"a link to a folder elsewhere", [&] { QFile::link(elsewhere, folder); },
         "-Error-Lien refusé : " + folder},
        {"a link to nothing", [&] { QFile::link(env.Path("absent/"), folder); }, "-Error-Lien refusé : " + folder},
        {"a file", [&] { WriteAll(folder, "a file"); },
         "-Error-Impossible de restaurer le carnet d'adresses Thunderbird dans " + folder
             + "/ : ce n'est pas un dossier"},
    };
    const struct {
        const char* name;
        std::function<bool(C_RJBookFolder&)> put;
    } puts[] = {
        {"a file", [&](C_RJBookFolder& book) { return book.PutFile(env.Path("saved"), "abook.mab"); }},
        {"an archive",
         [&](C_RJBookFolder& book) {
             return book.PutArchive(env.Path("saved.tar"), [](const QString& e) { return e; });
         }},
    };
    // Everything in the chosen folder, hidden staging folders included.
    const auto entries = [&] {
        return QDir(chosen).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    for (const auto& c : cases) {
        for (const auto& p : puts) {
            SCOPED_TRACE(std::string(c.name) + ", " + p.name);
            QDir(chosen).removeRecursively();
            QDir(elsewhere).removeRecursively();
            QDir().mkpath(chosen);
            QDir().mkpath(elsewhere);
            c.make();
            const QStringList before = entries();
            RecordingLogger log;
            C_RJBookFolder book(chosen, "Thunderbird");
            EXPECT_FALSE(p.put(book));
            EXPECT_EQ(log.Lines(), QStringList({c.logged}));
            EXPECT_EQ(entries(), before);
            EXPECT_TRUE(QDir(elsewhere).isEmpty());
            EXPECT_FALSE(QFile::exists(env.Path("absent")));
        }
    }
    EXPECT_EQ(ReadAll(folder), "a file");
}

// Restoring as root into a shared folder where another local user (nobody)
// swaps the book's folder for a link to a folder of root's own once it was
// opened, while the book is staged: the book's files go into the folder
// that was opened, wherever it now is, and nothing goes where the link
// leads. The same whether the folder was there before or made for the book.
TEST_F(BookFolderTest, ABookFolderSwappedForALinkOnceOpenedLeadsNothingElsewhere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as a second local user (nobody) needs root";
    LinkIntoProgramFolder(env, "libRJTar.so");
    const QString source = env.Path("src/");
    WriteAll(source + "a.txt", "new a");
    WriteAll(source + "b.txt", "new b");
    const QString archive = env.Path("book.tar");
    ASSERT_EQ(RunProgram("tar", {"-cf", archive, "-C", source, "a.txt", "b.txt"}).exitCode, 0);
    const QString vault = env.Path("vault/");
    WriteAll(vault + "keep.txt", "root's own");
    ASSERT_EQ(::chmod(QFile::encodeName(vault).constData(), 0700), 0);
    // Anyone may enter the test's folder and write in the shared one.
    ASSERT_EQ(::chmod(QFile::encodeName(env.Root()).constData(), 0711), 0);
    const QString chosen = env.Path("Partage/");
    const QString folder = chosen + "Eudora - carnet d'adresses";
    const QByteArray path = QFile::encodeName(folder), moved = path + " deplace",
                     target = QFile::encodeName(vault.chopped(1));

    const struct {
        const char* name;
        QMap<QString, QByteArray> before; // the book's folder, when there before
    } cases[] = {
        {"a folder there before", {{"a.txt", "old a"}, {"other.txt", "kept"}}},
        {"a folder made for the book", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(chosen).removeRecursively();
        QDir().mkpath(chosen);
        ASSERT_EQ(::chmod(QFile::encodeName(chosen).constData(), 0777), 0);
        for (auto file = c.before.begin(); file != c.before.end(); ++file)
            WriteAll(folder + "/" + file.key(), file.value());

        // The swap, while the first entry is named: after the folder was opened, before anything is put.
        int swap = -1;
        const auto nameOf = [&](const QString& entry) {
            if (swap == -1) {
                const pid_t pid = ::fork();
                if (pid == 0) {
                    // Only system calls in the child of a process with threads.
                    if (::syscall(SYS_setuid, 65534) != 0)
                        ::_exit(90);
                    ::_exit(::rename(path.constData(), moved.constData()) == 0
                                    && ::symlink(target.constData(), path.constData()) == 0
                                ? 0
                                : 91);
                }
                int status = 0;
                swap = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : 92;
            }
            return entry;
        };
        RecordingLogger log;
        const bool put = C_RJBookFolder(chosen, "Eudora").PutArchive(archive, nameOf);
        if (swap == 90)
            GTEST_SKIP() << "cannot act as nobody here";
        ASSERT_EQ(swap, 0);
        ASSERT_TRUE(QFileInfo(folder).isSymLink());

        EXPECT_TRUE(put);
        EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
        EXPECT_EQ(ReadTree(vault), (QMap<QString, QByteArray>{{"keep.txt", "root's own"}}));
        QMap<QString, QByteArray> after = c.before;
        after.insert("a.txt", "new a");
        after.insert("b.txt", "new b");
        // No staging folder stays in it either.
        EXPECT_EQ(QDir(QFile::decodeName(moved)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList(after.keys()));
        EXPECT_EQ(ReadTree(QFile::decodeName(moved) + "/"), after);
        EXPECT_FALSE(QFile::exists(env.Home() + "staged.lst"));
    }
}

} // namespace
