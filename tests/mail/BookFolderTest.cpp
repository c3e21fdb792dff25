#include "mail/BookFolder.h"

#include "data/StagedFiles.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <functional>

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
    } cases[] = {
        {"a link to a folder elsewhere", [&] { QFile::link(elsewhere, folder); }},
        {"a link to nothing", [&] { QFile::link(env.Path("absent/"), folder); }},
        {"a file", [&] { WriteAll(folder, "a file"); }},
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
            EXPECT_EQ(log.Lines(),
                      QStringList({"-Error-Impossible de restaurer le carnet d'adresses Thunderbird dans " + folder
                                   + "/ : ce n'est pas un dossier"}));
            EXPECT_EQ(entries(), before);
            EXPECT_TRUE(QDir(elsewhere).isEmpty());
            EXPECT_FALSE(QFile::exists(env.Path("absent")));
        }
    }
    EXPECT_EQ(ReadAll(folder), "a file");
}

} // namespace
