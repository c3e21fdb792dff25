/*
 * Exercises RegistryStore, which keeps each hive as a text file, and RegistryHive, which parses
 * and writes that text. Many tests write through one store and read through another, or write in a
 * forked child, so that the result has to come from disk and not from one object's memory. The
 * remaining tests cover damaged files, a folder that cannot be written, and the classes hive,
 * which has content even without a file.
 */
#include "platform/RegistryStore.h"

#include "LogCapture.h"
#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using plat::RegistryResult;
using plat::RegistryStore;
using plat::RegistryValue;

namespace {

const QString kHkcu = QStringLiteral("HKEY_CURRENT_USER");
const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// Every byte value once, so zero bytes, line breaks and '%' all have to survive the text format.
QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += static_cast<char>(i);
    return b;
}

// Runs the function in a child process; true when it returned true there.
template <typename F>
pid_t spawn(F f)
{
    const pid_t pid = ::fork();
    // _exit skips the test framework's cleanup and static destructors, which belong to the parent.
    // The child works on a copy of memory, so only its exit status and the files it wrote reach
    // the parent.
    if (pid == 0)
        ::_exit(f() ? 0 : 1);
    return pid;
}

// False also when the child was killed by a signal; WEXITSTATUS means something only after
// WIFEXITED.
bool reap(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class RegistryFiles : public TempEnvTest {};

TEST_F(RegistryFiles, RegistryValuesSurviveANewProcessWhateverTheCaseOfTheirNames)
{
    // Mixes a non-ASCII letter with the characters the file format itself uses: brackets, '=', '@'
    // and '%'.
    const QString name = QStringLiteral("Solvanta é [x]=@%");
    const pid_t writer = spawn([&] {
        RegistryStore store;
        // The key comes first, since writing a value under a missing key gives NotFound. The empty
        // value name stands for the key's default value.
        return store.CreateKey(kHkcu, kRun) == RegistryResult::Ok
            && store.WriteValue(kHkcu, kRun, name, {QStringLiteral("REG_BINARY"), allBytes()}) == RegistryResult::Ok
            && store.WriteValue(kHkcu, kRun, QString(), {QStringLiteral("REG_SZ"), "default\n"}) == RegistryResult::Ok
            && store.CreateKey(kHkcu, QStringLiteral("Software\\Empty")) == RegistryResult::Ok;
    });
    ASSERT_TRUE(reap(writer));

    RegistryStore store;
    const auto value = store.ReadValue(kHkcu, kRun.toUpper(), name.toLower());
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, QStringLiteral("REG_BINARY"));
    EXPECT_EQ(value->data, allBytes());
    // Backslashes at either end of a path are ignored, as is the case of its letters.
    EXPECT_EQ(store.ReadValue(kHkcu, QStringLiteral("\\software\\MICROSOFT\\windows\\currentversion\\run\\"),
                              QString())->data, QByteArray("default\n"));
    EXPECT_TRUE(store.KeyExists(kHkcu, QStringLiteral("software\\empty")));
    EXPECT_FALSE(store.ReadValue(kHkcu, kRun, QStringLiteral("missing")).has_value());
    EXPECT_FALSE(store.ReadValue(QStringLiteral("hkey_current_user"), kRun, name).has_value())
        << "hive names are case-sensitive";

    // The file is plain text, one line per key and value, nothing outside printable ASCII.
    const QByteArray text = ReadAll(env.PlatformRoot() + QStringLiteral("registry/HKEY_CURRENT_USER.reg"));
    EXPECT_TRUE(text.contains("[Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"));
    // Escapes are per UTF-8 byte: é becomes %C3%A9, while blanks and plain letters stay readable.
    EXPECT_TRUE(text.contains("Solvanta %C3%A9 %5Bx%5D%3D%40%25=REG_BINARY:%00%01"));
    // A bare '@' marks the default value, which is why an '@' inside a real name is written as
    // %40.
    EXPECT_TRUE(text.contains("@=REG_SZ:default%0A\n"));
    for (char c : text)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f));
}

TEST_F(RegistryFiles, RegistryKeysEnumerateAndDelete)
{
    RegistryStore store;
    // Creating "alpha\Deep" also creates "alpha". "App Data" and "App-1" are traps: blank and '-'
    // sort before the backslash, so in plain text order they fall between "App" and its own
    // sub-keys.
    for (const char* key : {"Software\\App\\Beta", "Software\\App\\alpha\\Deep", "Software\\App\\Gamma",
                            "Software\\Other", "Software\\App Data", "Software\\App-1"})
        ASSERT_EQ(store.CreateKey(kHkcu, QString::fromLatin1(key)), RegistryResult::Ok);
    QStringList names;
    ASSERT_EQ(store.SubKeys(kHkcu, QStringLiteral("software\\app"), &names), RegistryResult::Ok);
    // Only direct children are listed, so Deep is absent. The order ignores case; by bytes,
    // "alpha" would come last.
    EXPECT_EQ(names, (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    // An empty path means the root of the hive.
    ASSERT_EQ(store.SubKeys(kHkcu, QString(), &names), RegistryResult::Ok);
    EXPECT_EQ(names, QStringList{QStringLiteral("Software")});
    ASSERT_EQ(store.SubKeys(kHkcu, QStringLiteral("Software"), &names), RegistryResult::Ok);
    EXPECT_EQ(names, (QStringList{QStringLiteral("App"), QStringLiteral("App Data"), QStringLiteral("App-1"),
                                  QStringLiteral("Other")}));
    EXPECT_EQ(store.SubKeys(kHkcu, QStringLiteral("Software\\Nothing"), &names), RegistryResult::NotFound);

    EXPECT_EQ(store.DeleteKey(kHkcu, QStringLiteral("Software\\App\\Alpha")), RegistryResult::AccessDenied)
        << "a key with sub-keys stays";
    // Keys are deleted from the leaf upwards: once Deep is gone, its parent may go too.
    EXPECT_EQ(store.DeleteKey(kHkcu, QStringLiteral("Software\\App\\ALPHA\\deep")), RegistryResult::Ok);
    EXPECT_EQ(store.DeleteKey(kHkcu, QStringLiteral("Software\\App\\Alpha")), RegistryResult::Ok);
    EXPECT_EQ(store.DeleteKey(kHkcu, QStringLiteral("Software\\App\\Alpha")), RegistryResult::NotFound);
    EXPECT_EQ(store.DeleteKey(kHkcu, QString()), RegistryResult::AccessDenied) << "the root stays";

    ASSERT_EQ(store.WriteValue(kHkcu, QStringLiteral("Software\\Other"), QStringLiteral("V"),
                               {QStringLiteral("REG_SZ"), "1"}), RegistryResult::Ok);
    EXPECT_EQ(store.DeleteValue(kHkcu, QStringLiteral("software\\other"), QStringLiteral("v")), RegistryResult::Ok);
    EXPECT_EQ(store.DeleteValue(kHkcu, QStringLiteral("Software\\Other"), QStringLiteral("V")), RegistryResult::NotFound);
    EXPECT_EQ(store.WriteValue(kHkcu, QStringLiteral("Software\\Missing"), QStringLiteral("V"),
                               {QStringLiteral("REG_SZ"), "1"}), RegistryResult::NotFound);
    // Only known hive names are accepted; CreateKey does not make a new hive.
    EXPECT_EQ(store.CreateKey(QStringLiteral("HKEY_NOWHERE"), QStringLiteral("X")), RegistryResult::NotFound);

    // A new store must find the deletions on disk as well: alpha is gone and its two siblings
    // remain.
    RegistryStore fresh;
    ASSERT_EQ(fresh.SubKeys(kHkcu, QStringLiteral("Software\\App"), &names), RegistryResult::Ok);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Beta"), QStringLiteral("Gamma")}));
}

TEST_F(RegistryFiles, ValueNamesKeepTheOrderTheyWereFirstWritten)
{
    const QString key = QStringLiteral("Software\\Profiles\\One");
    RegistryStore store;
    ASSERT_EQ(store.CreateKey(kHkcu, key), RegistryResult::Ok);
    // Four writes make three values, because "ALPHA" overwrites the data of "alpha".
    for (const char* name : {"Zeta", "alpha", "Mid", "ALPHA"})
        ASSERT_EQ(store.WriteValue(kHkcu, key, QString::fromLatin1(name), {QStringLiteral("REG_SZ"), name}),
                  RegistryResult::Ok);
    QStringList names;
    RegistryStore fresh;
    ASSERT_EQ(fresh.ValueNames(kHkcu, key.toLower(), &names), RegistryResult::Ok);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Mid")}))
        << "a rewritten value keeps its place and its first name";
    EXPECT_EQ(fresh.ReadValue(kHkcu, key, QStringLiteral("alpha"))->data, "ALPHA");
    // Profiles exists only as the parent of One. The call succeeds and empties the list, which
    // still held three names, so results replace what the caller passes in.
    ASSERT_EQ(fresh.ValueNames(kHkcu, QStringLiteral("Software\\Profiles"), &names), RegistryResult::Ok);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(fresh.ValueNames(kHkcu, QStringLiteral("Software\\Missing"), &names), RegistryResult::NotFound);
    EXPECT_EQ(fresh.ValueNames(QStringLiteral("HKEY_NOWHERE"), key, &names), RegistryResult::NotFound);
}

// The reader loads the hive before each later write, so it must notice that the file has changed
// since. The values 1 to 5 are one digit each, so the file's size gives no hint.
TEST_F(RegistryFiles, RegistryReaderSeesAnotherWritersChanges)
{
    RegistryStore reader;
    RegistryStore writer;
    SeedRegistryValue(kHkcu, kRun, QStringLiteral("A"), QStringLiteral("REG_SZ"), "1");
    EXPECT_EQ(reader.ReadValue(kHkcu, kRun, QStringLiteral("a"))->data, QByteArray("1"));
    for (int i = 2; i < 6; ++i) {
        ASSERT_EQ(writer.WriteValue(kHkcu, kRun, QStringLiteral("A"),
                                    {QStringLiteral("REG_SZ"), QByteArray::number(i)}), RegistryResult::Ok);
        EXPECT_EQ(reader.ReadValue(kHkcu, kRun, QStringLiteral("A"))->data, QByteArray::number(i));
    }
}

// Four processes write 40 differently named values each into the same key. Every write has to
// build on what the others have already stored; a store that wrote back an older copy would drop
// some of the 160 values.
TEST_F(RegistryFiles, ConcurrentWritersInSeveralProcessesAllLand)
{
    SeedRegistryValue(kHkcu, kRun, QStringLiteral("seed"), QStringLiteral("REG_SZ"), "0");
    constexpr int kWriters = 4;
    constexpr int kValues = 40;
    QList<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        children << spawn([&, w] {
            RegistryStore store;
            for (int i = 0; i < kValues; ++i) {
                const QString name = QStringLiteral("w%1-%2").arg(w).arg(i);
                if (store.WriteValue(kHkcu, kRun, name, {QStringLiteral("REG_SZ"), name.toUtf8()}) != RegistryResult::Ok)
                    return false;
            }
            return true;
        });
    }
    // Waits for every child before reading, and uses EXPECT so that one failure does not leave the
    // others unreaped.
    for (pid_t child : children)
        EXPECT_TRUE(reap(child));
    RegistryStore store;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i) {
            const QString name = QStringLiteral("w%1-%2").arg(w).arg(i);
            const auto value = store.ReadValue(kHkcu, kRun, name);
            ASSERT_TRUE(value.has_value()) << name.toStdString();
            EXPECT_EQ(value->data, name.toUtf8());
        }
}

TEST_F(RegistryFiles, CorruptHiveLoadsEmptyIsKeptAsBadAndLogged)
{
    LogCapture log;
    // "%zz" is not a hexadecimal escape, so parsing fails. The hive is then refused as a whole:
    // even the well-formed [Software] key is not loaded.
    const QByteArray corrupt = "[Software]\nname=REG_SZ:%zz\n";
    SeedRegistryHiveText(kHkcu, corrupt);
    RegistryStore store;
    EXPECT_FALSE(store.KeyExists(kHkcu, QStringLiteral("Software")));
    const QString file = env.PlatformRoot() + QStringLiteral("registry/HKEY_CURRENT_USER.reg");
    EXPECT_FALSE(QFile::exists(file));
    // The damaged file is moved aside with its bytes unchanged, so nothing in it is lost when a
    // new hive is written.
    EXPECT_EQ(ReadAll(file + QStringLiteral(".bad")), corrupt);
    ASSERT_EQ(log.Lines().size(), 1);
    // The leading 1 is the log level, which LogCapture puts before the text.
    EXPECT_TRUE(log.Lines()[0].startsWith(QStringLiteral("1 -Error-RegistryStore::Load() > ")));
    EXPECT_TRUE(log.Lines()[0].contains(file + QStringLiteral(".bad")));

    // The hive works again afterwards.
    EXPECT_EQ(store.CreateKey(kHkcu, QStringLiteral("Software")), RegistryResult::Ok);
    EXPECT_TRUE(RegistryStore().KeyExists(kHkcu, QStringLiteral("Software")));
}

TEST_F(RegistryFiles, WriteIntoAReadOnlyRegistryFolderFails)
{
    SeedRegistryValue(kHkcu, kRun, QStringLiteral("A"), QStringLiteral("REG_SZ"), "1");
    // With the lock file removed, a writer would have to create it again, which needs write
    // permission on the folder.
    const QByteArray folder = QFile::encodeName(env.PlatformRoot() + QStringLiteral("registry"));
    ::unlink((folder + "/HKEY_CURRENT_USER.lock").constData());
    // Mode 0500 allows listing and entering the folder but not creating, renaming or deleting
    // files in it.
    ASSERT_EQ(::chmod(folder.constData(), 0500), 0);
    {
        // The inner scope ends both objects before the folder gets its write permission back,
        // which an ordinary user needs to delete the files in it.
        ScopedFileModesBind modes;
        RegistryStore store;
        EXPECT_EQ(store.WriteValue(kHkcu, kRun, QStringLiteral("A"), {QStringLiteral("REG_SZ"), "2"}),
                  RegistryResult::AccessDenied);
        // The refused write leaves the old value in place, and reading still works in a folder
        // that cannot be written.
        EXPECT_EQ(store.ReadValue(kHkcu, kRun, QStringLiteral("A"))->data, QByteArray("1"));
    }
    ::chmod(folder.constData(), 0700);
}

// One bad line is enough to refuse the whole text; Parse then returns no hive instead of a partial
// one.
TEST(RegistryHive, RefusesMalformedText)
{
    const char* bad[] = {
        "name=REG_SZ:x\n",              // a value before any key
        "[Key\n",                       // header not closed
        "[Ke]y]\n",                     // a raw ']' inside the path
        "[Key]\nname\n",                // no '='
        "[Key]\nname=REG_SZ\n",         // no ':'
        "[Key]\nname=:x\n",             // no type
        "[Key]\nname=RE G:x\n",         // a type with a blank
        "[Key]\n=REG_SZ:x\n",           // no name
        "[Key]\nna@me=REG_SZ:x\n",      // a raw '@' inside a name
        "[Key]\nname=REG_SZ:%4\n",      // a cut escape
        "[Key]\nname=REG_SZ:\x01\n",    // a raw control byte
        "[Key]\n%FF=REG_SZ:x\n",        // a name that is no UTF-8
        "[Key]\r\nname=REG_SZ:x\r\n",   // carriage returns
    };
    for (const char* text : bad)
        EXPECT_FALSE(plat::RegistryHive::Parse(text).has_value()) << text;

    // Blank lines are skipped and "[]" is the root key. A raw '@' is the default value, while
    // "%40" is a value actually named "@".
    const auto ok = plat::RegistryHive::Parse("\n[]\n@=REG_SZ:root\n[A\\B]\n\n%40=REG_DWORD:%01%00%00%00\n");
    ASSERT_TRUE(ok.has_value());
    // "A" has no header of its own; it exists because "A\B" does.
    EXPECT_TRUE(ok->HasKey(QStringLiteral("a")));
    EXPECT_EQ(ok->Value(QString(), QString())->data, QByteArray("root"));
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(ok->Value(QStringLiteral("a\\b"), QStringLiteral("@"))->data, QByteArray("\x01\0\0\0", 4));
    // Compares two serialized forms and not the input, whose blank lines need not be reproduced.
    EXPECT_EQ(plat::RegistryHive::Parse(ok->Serialize())->Serialize(), ok->Serialize());
}

// Without a hive file the classes hive shows the system's file types; a
// seeded file replaces that view whole.
TEST_F(RegistryFiles, ClassesHiveReadsTheSystemFileTypesUntilAFileIsSeeded)
{
    const QString hive = QStringLiteral("HKEY_CLASSES_ROOT");
    RegistryStore store;
    // The default value of an extension key names the file type, here a MIME type. The key with
    // that name then holds a description as its own default value.
    const std::optional<RegistryValue> jpg = store.ReadValue(hive, QStringLiteral(".jpg"), QString());
    ASSERT_TRUE(jpg.has_value());
    // Python's own table serves as an independent answer; trimmed() drops the line break that
    // print adds.
    const ProgramResult python =
        RunPython(QStringLiteral("import mimetypes;print(mimetypes.guess_type('x.jpg')[0])"));
    ASSERT_EQ(0, python.exitCode) << python.err.toStdString();
    EXPECT_EQ(python.out.trimmed(), jpg->data);
    const std::optional<RegistryValue> comment = store.ReadValue(hive, QString::fromUtf8(jpg->data), QString());
    ASSERT_TRUE(comment.has_value());
    EXPECT_FALSE(comment->data.isEmpty());

    // The same store has already answered from the system's types, so it has to notice the new
    // file. Afterwards only .zzz is left and .jpg is gone: the two sources are not merged.
    SeedRegistryHiveText(hive, "[.zzz]\n@=REG_SZ:zfile\n");
    QStringList names;
    EXPECT_EQ(RegistryResult::Ok, store.SubKeys(hive, QString(), &names));
    EXPECT_EQ(QStringList{QStringLiteral(".zzz")}, names);
    EXPECT_FALSE(store.ReadValue(hive, QStringLiteral(".jpg"), QString()).has_value());
}
