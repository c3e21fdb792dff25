#include "mail/StagingFolder.h"

#include "data/StagedFiles.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The paths that leave the watched folders (moved out or removed) from now on.
class LeavingPaths {
public:
    explicit LeavingPaths(const QStringList& folders) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        for (const QString& folder : folders)
            m_folders.insert(
                ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_FROM | IN_DELETE),
                folder);
    }
    ~LeavingPaths() { ::close(m_fd); }
    LeavingPaths(const LeavingPaths&) = delete;
    LeavingPaths& operator=(const LeavingPaths&) = delete;

    QStringList Take() const
    {
        QStringList paths;
        alignas(inotify_event) char buffer[4096];
        ssize_t size;
        while ((size = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                paths << m_folders.value(event->wd) + QFile::decodeName(event->len ? event->name : "");
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return paths;
    }

private:
    int m_fd;
    QMap<int, QString> m_folders;
};

class StagingFolderTest : public TempEnvTest {
protected:
    void SetUp() override { C_RJStagedFiles::Start(env.Home()); }

    QByteArrayList Recorded() const
    {
        const QString record = env.Home() + "staged.lst";
        QByteArrayList paths;
        for (const S_RJStagedEntry& entry :
             C_RJStagedFiles::ReadRecord(QFile::exists(record) ? ReadAll(record) : QByteArray()))
            paths << entry.path;
        return paths;
    }
};

// The files go in together or not at all: when one cannot be put, those put
// before it are taken back. Meanwhile no place that held a file is ever
// without one (its name never leaves its folder), and the private folder,
// recorded while it exists under a name of the program's form, goes with
// what it holds.
TEST_F(StagingFolderTest, FilesArePutTogetherOrNotAtAll)
{
    const QString place = env.Path("place/");
    const QMap<QString, QByteArray> before{{"a", "old a"}, {"sub/x", "old x"}};
    const struct {
        const char* name;
        QList<QPair<QString, QString>> moves; // staged name, path below the place
        int error;                            // 0: all put
        QMap<QString, QByteArray> after;
    } cases[] = {
        {"a folder at a place", {{"a", "a"}, {"b", "b"}, {"c", "sub"}}, EISDIR, before},
        {"a file that cannot be put over one held", {{"a", "a"}, {"b", "b"}, {"gone", "sub/x"}}, ENOENT, before},
        {"all put",
         {{"a", "a"}, {"b", "b"}, {"c", "sub/x"}},
         0,
         {{"a", "new a"}, {"b", "new b"}, {"sub/x", "new c"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(place).removeRecursively();
        for (auto file = before.begin(); file != before.end(); ++file)
            WriteAll(place + file.key(), file.value());
        {
            C_RJStagingFolder staged(place);
            ASSERT_FALSE(staged.Folder().isEmpty());
            const QString folder = staged.Folder().chopped(1);
            EXPECT_TRUE(C_RJStagedFiles::IsStagedName(QFile::encodeName(QFileInfo(folder).fileName())));
            EXPECT_EQ(Recorded(), QByteArrayList({QFile::encodeName(folder)}));
            for (const char* name : {"a", "b", "c"})
                WriteAll(staged.Folder() + name, QByteArray("new ") + name);
            EXPECT_EQ(staged.Names(), QStringList({"a", "b", "c"}));

            QList<QPair<QString, QString>> moves;
            for (const auto& [name, path] : c.moves)
                moves.append({name, place + path});
            const LeavingPaths leaving({place, place + "sub/"});
            const bool put = staged.Put(moves);
            EXPECT_EQ(put, c.error == 0);
            if (!put)
                EXPECT_EQ(errno, c.error);
            const QStringList left = leaving.Take();
            for (auto file = before.begin(); file != before.end(); ++file)
                EXPECT_FALSE(left.contains(place + file.key())) << file.key().toStdString();
        }
        EXPECT_EQ(ReadTree(place), c.after);
        EXPECT_EQ(QDir(place).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"sub"}));
        EXPECT_TRUE(Recorded().isEmpty());
    }

    // A folder that cannot be made there stages nothing.
    EXPECT_TRUE(C_RJStagingFolder(env.Path("missing/")).Folder().isEmpty());
    EXPECT_TRUE(Recorded().isEmpty());
}

// Made inside an open folder, the private folder is filled, put from and
// removed through descriptors: once that folder is moved away and a link
// stands at its path, a copy, an archive's entries and the renames still go
// into it, nothing goes where the link leads, and the private folder goes
// from where it now lies.
TEST_F(StagingFolderTest, InsideAnOpenFolderNothingFollowsItsPathAgain)
{
    LinkIntoProgramFolder(env, "libRJTar.so");
    const QString source = env.Path("src/");
    WriteAll(source + "a.txt", "new a");
    WriteAll(source + "b.txt", "new b");
    const QString archive = env.Path("book.tar");
    ASSERT_EQ(RunProgram("tar", {"-cf", archive, "-C", source, "a.txt"}).exitCode, 0);
    const QString place = env.Path("place/"), moved = env.Path("moved/"), elsewhere = env.Path("elsewhere/");
    WriteAll(place + "a.txt", "old a");
    QDir().mkpath(elsewhere);
    const plat::UniqueFd folder(::open(QFile::encodeName(place).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    {
        C_RJStagingFolder staged(folder.Get(), place);
        ASSERT_FALSE(staged.Folder().isEmpty());
        const QByteArray recorded = QFile::encodeName(staged.Folder().chopped(1));
        EXPECT_TRUE(recorded.startsWith(QFile::encodeName(place)));
        EXPECT_EQ(Recorded(), QByteArrayList({recorded}));

        ASSERT_TRUE(QDir().rename(place, moved));
        ASSERT_TRUE(QFile::link(elsewhere, place.chopped(1)));
        EXPECT_TRUE(staged.Copy(source + "b.txt", "b.txt"));
        EXPECT_TRUE(staged.Unpack(archive));
        EXPECT_EQ(staged.Names(), QStringList({"a.txt", "b.txt"}));
        EXPECT_TRUE(staged.PutInto(folder.Get(), {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}}));
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
    }
    EXPECT_EQ(ReadTree(moved), (QMap<QString, QByteArray>{{"a.txt", "new a"}, {"b.txt", "new b"}}));
    EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"a.txt", "b.txt"}));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_TRUE(Recorded().isEmpty());
}

} // namespace
