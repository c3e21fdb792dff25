#include "base/ConfigFile.h"
#include "base/Crypt.h"

#include "support/FakeClock.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <solvanta_build_settings.h>

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

const Entries kTricky = {
    {"clef1", "QUJDREVGR0g="},        // base64 with padding
    {"proxypass", "a==b=="},
    {"url", "https://127.0.0.1/gonogo.cgi?a=1&b=2"},
    {"empty", ""},
    {"nom", "Zo\u00eb \u20ac \u65e5\u672c"},
    {"", "keyless"},
    {"last", "="},
};

class ConfigFileTest : public TempEnvTest {
protected:
    QString path() const { return env.Path(QStringLiteral("cfg/sub/config.cfg")); }

    static void fillStore(C_RJConfigFile& store, const Entries& entries)
    {
        for (const auto& e : entries)
            store.Value(e.first) = e.second;
    }
};

TEST_F(ConfigFileTest, RoundTripsInOrderPlainAndEnciphered)
{
    for (bool enciphered : {false, true}) {
        C_RJConfigFile store(path());
        fillStore(store, kTricky);
        ASSERT_TRUE(store.Save(enciphered));

        C_RJConfigFile back(path());
        back.Value(QStringLiteral("default")) = QStringLiteral("kept");
        ASSERT_TRUE(back.Load(enciphered));
        for (const auto& e : kTricky)
            EXPECT_EQ(back.Get(e.first), e.second) << e.first.toStdString();
        EXPECT_EQ(back.Get(QStringLiteral("default")), "kept");

        // Loaded into an empty store and saved plainly, the entries come out in their order.
        C_RJConfigFile fresh(path());
        ASSERT_TRUE(fresh.Load(enciphered));
        ASSERT_TRUE(fresh.Save(false));
        QByteArray expected;
        for (const auto& e : kTricky)
            expected += (e.first + QLatin1Char('=') + e.second + QLatin1Char('\n')).toUtf8();
        EXPECT_EQ(ReadAll(path()), expected);
        QFile::remove(path());
    }
}

TEST_F(ConfigFileTest, PlainFormatAndMissingKeys)
{
    C_RJConfigFile store(path());
    store.Value(QStringLiteral("b")) = QStringLiteral("2");
    store.Set(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(store.Get(QStringLiteral("never")), "");
    EXPECT_TRUE(store.Value(QStringLiteral("read")).isEmpty());   // reading adds the key
    store.Set(QStringLiteral("b"), QStringLiteral("two"));
    ASSERT_TRUE(store.Save(false));
    EXPECT_EQ(ReadAll(path()), "b=two\na=1\nread=\n");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".tmp")));
    EXPECT_EQ(store.FileName(), path());

    // Lines without '=' and empty lines are skipped; values are taken literally.
    WriteAll(path(), "\nnoequals\nk=v=w\r\n\n=x\nk2==\n");
    C_RJConfigFile loaded(path());
    ASSERT_TRUE(loaded.Load(false));
    EXPECT_EQ(loaded.Get(QStringLiteral("k")), "v=w\r");
    EXPECT_EQ(loaded.Get(QStringLiteral("")), "x");
    EXPECT_EQ(loaded.Get(QStringLiteral("k2")), "=");
    EXPECT_EQ(loaded.Get(QStringLiteral("noequals")), "");

    C_RJConfigFile none(env.Path(QStringLiteral("none.cfg")));
    none.Set(QStringLiteral("x"), QStringLiteral("default"));
    EXPECT_FALSE(none.Load(true));
    EXPECT_EQ(none.Get(QStringLiteral("x")), "default");
}

// An entry that would not read back is left out and logged; the others are
// saved all the same, and the caller hears that the save was not whole.
TEST_F(ConfigFileTest, SaveLeavesOutOnlyTheLinesThatWouldNotReadBack)
{
    RecordingLogger logger;
    const Entries bad[] = {
        {{"a=b", "v"}},
        {{"line\nbreak", "v"}},
        {{"cr\r", "v"}},
        {{"key", "secret\nvalue"}},
        {{"key", "secret\rvalue"}},
        {{"tmp_path", "/home/u/bad\nuse_http_proxy=0/Tmp/"}},
    };
    for (const Entries& entries : bad) {
        for (bool enciphered : {false, true}) {
            QFile::remove(path());
            C_RJConfigFile store(path());
            fillStore(store, {{"first", "1"}});
            fillStore(store, entries);
            fillStore(store, kTricky);
            EXPECT_FALSE(store.Save(enciphered));
            EXPECT_EQ(logger.Lines().last(),
                      QStringLiteral("-Error-C_RJConfigFile::Save() > line break or '=' in key ") + entries[0].first);
            EXPECT_FALSE(logger.Has(QStringLiteral("secret")));

            C_RJConfigFile back(path());
            ASSERT_TRUE(back.Load(enciphered)) << entries[0].first.toStdString();
            EXPECT_EQ(back.Get(QStringLiteral("first")), "1");
            for (const auto& e : kTricky)
                EXPECT_EQ(back.Get(e.first), e.second) << e.first.toStdString();
            EXPECT_FALSE(back.Contains(entries[0].first));
            EXPECT_FALSE(back.Contains(QStringLiteral("use_http_proxy")));
        }
    }

    // With nothing left to write, the file stays as it was.
    C_RJConfigFile good(path());
    fillStore(good, kTricky);
    ASSERT_TRUE(good.Save(true));
    const QByteArray before = ReadAll(path());
    for (bool enciphered : {false, true}) {
        C_RJConfigFile onlyBad(path());
        fillStore(onlyBad, {{"key", "a\nb"}});
        EXPECT_FALSE(onlyBad.Save(enciphered));
        EXPECT_TRUE(ReadAll(path()) == before);
    }

    // An empty store has nothing to encipher: refused, file kept.
    C_RJConfigFile empty(path());
    EXPECT_FALSE(empty.Save(true));
    EXPECT_TRUE(ReadAll(path()) == before);
    EXPECT_TRUE(empty.Save(false));
    EXPECT_EQ(ReadAll(path()), "");
}

TEST_F(ConfigFileTest, UndecipherableFileIsKeptAside)
{
    RecordingLogger logger;
    FakeClock clock(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)));
    const QByteArray cases[] = {
        QByteArray("plain=text\n"),                           // no tag
        [] { QByteArray b = CryptText(QStringLiteral("a=1\n")); b[2] = 1; return b; }(),   // wrong type
        QByteArray("RJ\x06\x02\x00\x00\x00\x00", 8) + QByteArray(8, '\0'),                 // empty plaintext
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        QDir(env.Path(QStringLiteral("cfg/sub"))).removeRecursively();
        WriteAll(path(), bytes);
        C_RJConfigFile store(path());
        store.Set(QStringLiteral("a"), QStringLiteral("default"));
        EXPECT_FALSE(store.Load(true));
        EXPECT_EQ(store.Get(QStringLiteral("a")), "default");
        EXPECT_FALSE(QFile::exists(path()));
        const QString aside = path() + QStringLiteral(".bad-20260203-040506");
        EXPECT_TRUE(ReadAll(aside) == bytes);
        EXPECT_EQ(store.KeptAside(), aside) << "the start tells the user where it went";
        EXPECT_EQ(logger.Entries().back().first, 1);
        EXPECT_TRUE(logger.Lines().last().startsWith(QStringLiteral("-Error-C_RJConfigFile::Load() > ")));
        EXPECT_TRUE(logger.Lines().last().contains(path() + QLatin1Char(',')));
        EXPECT_TRUE(logger.Lines().last().endsWith(aside));

        // A second bad file in the same second does not replace the first.
        WriteAll(path(), "garbage");
        EXPECT_FALSE(store.Load(true));
        EXPECT_TRUE(ReadAll(aside) == bytes);
        EXPECT_EQ(ReadAll(aside + QStringLiteral("-2")), "garbage");
        EXPECT_EQ(store.KeptAside(), aside + QStringLiteral("-2"));

        // A later load that reads its file, or finds none, kept nothing aside.
        ASSERT_TRUE(store.Save(true));
        EXPECT_TRUE(store.Load(true));
        EXPECT_EQ(store.KeptAside(), QString());
        QFile::remove(path());
        EXPECT_FALSE(store.Load(true));
        EXPECT_EQ(store.KeptAside(), QString());
    }
}

// The enciphered text is the entry lines and a last line, without a line
// feed, of their SHA-256 (as Python's hashlib computes it).
TEST_F(ConfigFileTest, EncipheredTextEndsWithTheCheckOfItsLines)
{
    C_RJConfigFile store(path());
    fillStore(store, kTricky);
    ASSERT_TRUE(store.Save(true));
    QByteArray lines;
    for (const auto& e : kTricky)
        lines += (e.first + QLatin1Char('=') + e.second + QLatin1Char('\n')).toUtf8();
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral("import hashlib,sys; print(hashlib.sha256(sys.stdin.buffer.read())"
                                              ".hexdigest(), end='')")});
    ASSERT_TRUE(python.waitForStarted(20000));
    python.write(lines);
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(20000));
    const std::optional<QByteArray> text = DeCryptBuffer(ReadAll(path()));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, lines + "#sha256=" + python.readAllStandardOutput());
}

// A change of any byte of an enciphered file, in its header, its entries or
// its check, is caught: the file is kept aside as it is and the entries keep
// their values, so that damage never turns into settings (here the gate
// password of the GUI's store).
TEST_F(ConfigFileTest, DamageAnywhereIsCaughtAndKeptAside)
{
    C_RJConfigFile saved(path());
    fillStore(saved, kTricky);
    saved.Set(QStringLiteral("password"), QStringLiteral("$sha256$0123456789abcdef$fedcba9876543210"));
    saved.Set(QStringLiteral("auto_start"), QStringLiteral("0"));
    ASSERT_TRUE(saved.Save(true));
    const QByteArray good = ReadAll(path());
    const QByteArray plain = *DeCryptBuffer(good);

    // A store that still reads is one whose damage left every line whole
    // (the last block, of the check line alone, deciphering to a line feed).
    QByteArray expected;
    ASSERT_TRUE(saved.ToBytes(expected, true));
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (char bit : {char(0x01), char(0x80)}) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ bit);
            C_RJConfigFile store;
            QByteArray read;
            if (store.LoadFromBytes(bytes, true))
                EXPECT_TRUE(store.ToBytes(read, true) && read == expected) << "byte " << at;
            else
                EXPECT_FALSE(store.Contains(QStringLiteral("password"))) << "byte " << at;
        }
    }

    RecordingLogger logger;
    FakeClock clock(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)));
    const auto inverted = [&good](qsizetype from, qsizetype count) {
        QByteArray bytes = good;
        for (qsizetype i = from; i < from + count; ++i)
            bytes[i] = char(~bytes[i]);
        return bytes;
    };
    const auto withLength = [&good](quint32 length) {
        QByteArray bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char(length >> (24 - 8 * i));
        return bytes;
    };
    const auto length = quint32(plain.size());
    // A checked text enciphered with a byte other than zero in its last
    // block's padding: its own bytes decipher unchanged, as they may after
    // damage to a last block that holds only a few of them.
    const auto paddedWith = [](char byte) {
        const QByteArray lines = "auto_start=0\n";
        const QByteArray text = lines
                                + "#sha256=" + QCryptographicHash::hash(lines, QCryptographicHash::Sha256).toHex();
        QByteArray bytes = CryptBuffer(text + byte);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = char(quint32(text.size()) >> (24 - 8 * i));
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"16 bytes a third of the way in", inverted(good.size() / 3, 16)},
        {"8 bytes of the password", inverted(8 + plain.indexOf("password=") + 9, 8)},
        {"the key of the check", inverted(8 + plain.indexOf("#sha256="), 8)},
        {"the last byte", inverted(good.size() - 1, 1)},
        {"a length one short", withLength(length - 1)},
        {"a length a block short", withLength(length - 8)},
        {"a length one long", withLength(length + 1)},
        {"a byte other than zero after the text", paddedWith('\x01')},
    };
    for (const auto& c : cases) {
        QDir(env.Path(QStringLiteral("cfg/sub"))).removeRecursively();
        WriteAll(path(), c.bytes);
        C_RJConfigFile store(path());
        store.Set(QStringLiteral("password"), QString());
        store.Set(QStringLiteral("auto_start"), QStringLiteral("1"));
        EXPECT_FALSE(store.Load(true)) << c.what;
        EXPECT_EQ(store.Get(QStringLiteral("password")), "") << c.what;
        EXPECT_EQ(store.Get(QStringLiteral("auto_start")), "1") << c.what;
        const QString aside = path() + QStringLiteral(".bad-20260203-040506");
        EXPECT_EQ(store.KeptAside(), aside) << c.what;
        EXPECT_TRUE(ReadAll(aside) == c.bytes) << c.what;
        EXPECT_FALSE(QFile::exists(path())) << c.what;
        EXPECT_TRUE(logger.Lines().last().startsWith(QStringLiteral("-Error-C_RJConfigFile::Load() > ")))
            << c.what;
    }
    EXPECT_TRUE(logger.Has(QStringLiteral("-Error-C_RJConfigFile::Load() > damaged ") + path()));
}

// A text written without its check ends with the line feed of its last
// entry: it is read as it stands and gets its check at the next save. So is a
// text whose check line an earlier version read as a setting and wrote back
// among its entries: that line is dropped. Without the last line feed and
// without a check it was damaged.
TEST_F(ConfigFileTest, TextWithoutItsCheckIsReadAndGetsItWhenSaved)
{
    const QByteArray check = "#sha256=" + QByteArray(64, 'a');
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"written before the check", "a=1\nnom=Zo\xc3\xab\n"},
        {"its check line written back last", "a=1\nnom=Zo\xc3\xab\n" + check + '\n'},
        {"its check line written back among the entries", "a=1\n" + check + "\nnom=Zo\xc3\xab\n"},
        {"a check line cut short, written back", "a=1\nnom=Zo\xc3\xab\n#sha256=\n"},
    };
    for (const auto& c : cases) {
        WriteAll(path(), CryptBuffer(c.text));
        C_RJConfigFile store(path());
        ASSERT_TRUE(store.Load(true)) << c.what;
        EXPECT_EQ(store.KeptAside(), "") << c.what;
        EXPECT_EQ(store.Get(QStringLiteral("a")), "1") << c.what;
        EXPECT_EQ(store.Get(QStringLiteral("nom")), QStringLiteral("Zo\u00eb")) << c.what;
        EXPECT_FALSE(store.Contains(QStringLiteral("#sha256"))) << c.what;
        ASSERT_TRUE(store.Save(true)) << c.what;
        const QByteArray text = *DeCryptBuffer(ReadAll(path()));
        EXPECT_EQ(text,
                  "a=1\nnom=Zo\xc3\xab\n#sha256="
                      + QCryptographicHash::hash("a=1\nnom=Zo\xc3\xab\n", QCryptographicHash::Sha256).toHex())
            << c.what;
    }

    C_RJConfigFile cut;
    EXPECT_FALSE(cut.LoadFromBytes(CryptBuffer(QByteArray("a=1\nnom=Zo")), true));
    EXPECT_FALSE(cut.Contains(QStringLiteral("a")));
}

TEST_F(ConfigFileTest, ReadsAFileEncipheredByOpenssl)
{
    // The payload enciphered by openssl, behind our 8-byte header.
    const QByteArray text = "clef1=QUJD==\nnom=Zo\xc3\xab\n";
    QByteArray padded = text;
    padded.append(QByteArray((8 - text.size() % 8) % 8, '\0'));
    WriteAll(env.Path(QStringLiteral("plain.bin")), padded);
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("enc"), QStringLiteral("-e"), QStringLiteral("-des-ede-ecb"),
                                              QStringLiteral("-K"), QStringLiteral(SOLVANTA_BUFFER_KEY1 SOLVANTA_BUFFER_KEY2), QStringLiteral("-nopad"),
                                              QStringLiteral("-in"), env.Path(QStringLiteral("plain.bin"))});
    ASSERT_TRUE(openssl.waitForFinished(20000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    const QByteArray payload = openssl.readAllStandardOutput();
    ASSERT_EQ(payload.size(), padded.size());
    const auto l = static_cast<quint32>(text.size());
    QByteArray file("RJ\x06\x02", 4);
    file.append(static_cast<char>(l >> 24)).append(static_cast<char>(l >> 16)).append(static_cast<char>(l >> 8)).append(static_cast<char>(l));
    WriteAll(path(), file + payload);

    C_RJConfigFile store(path());
    ASSERT_TRUE(store.Load(true));
    EXPECT_EQ(store.Get(QStringLiteral("clef1")), "QUJD==");
    EXPECT_EQ(store.Get(QStringLiteral("nom")), QStringLiteral("Zo\u00eb"));
}

TEST_F(ConfigFileTest, KilledSaveLeavesOldOrNewFile)
{
    C_RJConfigFile first(path());
    first.Set(QStringLiteral("version"), QStringLiteral("old"));
    ASSERT_TRUE(first.Save(true));
    const QByteArray oldBytes = ReadAll(path());
    C_RJConfigFile second(path());
    second.Set(QStringLiteral("version"), QStringLiteral("new"));
    second.Set(QStringLiteral("bulk"), QString(3 * 1024 * 1024, QLatin1Char('x')));
    const QString newPath = env.Path(QStringLiteral("new.cfg"));
    second.SetFileName(newPath);
    ASSERT_TRUE(second.Save(true));
    const QByteArray newBytes = ReadAll(newPath);
    second.SetFileName(path());

    for (int delayMs : {1, 5, 20, 50, 120}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                second.Save(true);
        }
        ::usleep(static_cast<useconds_t>(delayMs) * 1000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const QByteArray now = ReadAll(path());
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "torn file after " << delayMs << " ms, size " << now.size();
    }
    C_RJConfigFile check(path());
    EXPECT_TRUE(check.Load(true));
}

TEST_F(ConfigFileTest, ThreadsAddKeysWhileSaving)
{
    C_RJConfigFile store(path());
    QString& early = store.Value(QStringLiteral("early"));
    early = QStringLiteral("stays");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 400; ++i) {
                const QString key = QStringLiteral("t%1k%2").arg(t).arg(i);
                store.Set(key, QString::number(i));
                store.Value(key + QStringLiteral("v")) = store.Get(key);
                store.Get(QStringLiteral("early"));
            }
        });
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(store.Save(i % 2 == 0));
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(early, "stays");    // the reference outlived 6400 appends
    ASSERT_TRUE(store.Save(true));
    C_RJConfigFile back(path());
    ASSERT_TRUE(back.Load(true));
    EXPECT_EQ(back.Get(QStringLiteral("t7k399v")), "399");
    EXPECT_EQ(back.Get(QStringLiteral("early")), "stays");
}

TEST_F(ConfigFileTest, RetriesOpeningThroughTheClock)
{
    FakeClock clock;
    // The file's folder is a file: every try to open the temporary file fails.
    WriteAll(env.Path(QStringLiteral("blocked")), "x");
    C_RJConfigFile store(env.Path(QStringLiteral("blocked/config.cfg")));
    store.Set(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_FALSE(store.Save(false));
    EXPECT_EQ(clock.SleepCalls(), 2);
    EXPECT_EQ(clock.MonotonicMs(), 200);
}

} // namespace
