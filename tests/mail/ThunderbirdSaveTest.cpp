/*
 * Tests how a message or the address book is saved out of a generated Thunderbird profile and
 * restored into it. Item() builds a record by hand, without a scan, and its Save() and Restore()
 * are then compared byte for byte with the files on disk. Mailbox results are also read by tools
 * that share no code with the program: tail, head and cmp for saved slices, Python's mailbox
 * module for restored messages. Failures are provoked with wrong offsets, missing files and file
 * size limits, and must leave the existing mailbox or book as it was.
 */
#include "mail/DataMail.h"
#include "mail/Thunderbird.h"

#include "ThunderbirdFixture.h"
#include "base/Utils.h"
#include "data/StagedFiles.h"
#include "support/FakeClock.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingSink.h"
#include "support/SeenNow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// gtest makes a new fixture for each test, so a test may append to or delete profile files without
// upsetting the next. The base class is set up before the profile is generated.
class ThunderbirdSave : public ThunderbirdTest {
protected:
    void SetUp() override
    {
        ThunderbirdTest::SetUp();
        Generate();
    }

    // The record names the file it is saved from: the mailbox, or the
    // address book for that item.
    std::unique_ptr<C_RJDataMailThunderbird> Item(const QString& folder, const QString& mailbox = {}, qint64 offset = 0,
                                                  qint64 size = 0, const QString& subject = "s")
    {
        auto record = std::make_unique<C_RJDataMailInfo>();
        // The identity is taken when the item is made, so a test that changes the file must decide
        // whether to do so before or after calling Item().
        record->identity = SeenNow(folder == "$$Address Book" ? C_RJThunderbird().GetAddressBookFile() : mailbox);
        record->code = 8;
        record->folder = folder;
        record->subject = subject;
        record->mailbox = mailbox;
        record->messageId = offset;
        record->size = QString::number(size);
        return std::make_unique<C_RJDataMailThunderbird>(std::move(record));
    }

    // Python's mailbox over the file: count, then the last message's
    // separator (without "From "), Subject and X-Mozilla-Status.
    QStringList PythonLast(const QString& mbox)
    {
        // With create=False a missing mailbox raises an error instead of being made. An empty one
        // fails too, since its last index would be -1, so callers must ask only about a mailbox
        // that holds a message.
        const ProgramResult run = RunProgram(PythonProgram(), {"-c",
            "import mailbox,sys; mb=mailbox.mbox(sys.argv[1],create=False); m=mb[len(mb)-1];"
            "print(len(mb)); print(m.get_from()); print(m['Subject']); print(m['X-Mozilla-Status'])", mbox});
        // The test goes on after a failure here, so callers read the list with value(), which
        // gives an empty string for a line that was not printed.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QString::fromUtf8(run.out).split('\n');
    }
};

} // namespace

TEST_F(ThunderbirdSave, SavedMessageIsItsSliceOfTheMailbox)
{
    int checked = 0;
    for (const QJsonValue& v : manifest["messages"].toArray()) {
        const QJsonObject m = v.toObject();
        const QString out = env.Path(QString("saved%1").arg(checked++));
        ASSERT_TRUE(Item(m["folder"].toString(), m["mailbox"].toString(), m["offset"].toInteger(),
                         m["size"].toInteger())->Save(out));
        // Checked by tail, head and cmp.
        const ProgramResult cmp = RunProgram("/bin/sh", {"-c", "tail -c +$(($2+1)) \"$1\" | head -c $3 | cmp - \"$4\"", "sh",
                                                          m["mailbox"].toString(), QString::number(m["offset"].toInteger()),
                                                          QString::number(m["size"].toInteger()), out});
        // tail counts bytes from 1, hence the $2+1: offset 0 becomes +1, the whole file. The
        // pipe's exit code is that of cmp, which is 0 only if both sides have the same bytes and
        // the same length.
        EXPECT_EQ(cmp.exitCode, 0) << cmp.out.toStdString();
    }
    // Beyond 2^31 in a sparse mailbox.
    const QString big = env.Path("big.mbox");
    // 2147483648 + 4096 = 2147487744, more than a signed 32-bit offset can hold. The cast comes
    // before the shift because 1 << 31 would already overflow an int.
    const qint64 offset = (qint64(1) << 31) + 4096;
    const QByteArray message = "From - Tue Jun 03 14:05:09 2008\nSubject: far\n\nbody\n";
    {
        // The inner block closes the file, and so flushes the message, before SeenNow() and
        // SaveMessage() open it by name.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(offset));
        // resize() lengthens the file but does not move the write position, which is still 0.
        ASSERT_TRUE(f.seek(offset));
        f.write(message);
    }
    // The slice ends exactly at the end of the file, the furthest end that is still accepted.
    ASSERT_TRUE(C_RJThunderbird().SaveMessage(big, SeenNow(big), env.Path("far"), offset, message.size()));
    EXPECT_EQ(ReadAll(env.Path("far")), message);
}

TEST_F(ThunderbirdSave, ChangedOrMissingMailboxSavesNothing)
{
    const QString inbox = Local() + "Inbox";
    const QJsonObject first = manifest["messages"].toArray()[0].toObject();
    const QJsonObject second = manifest["messages"].toArray()[1].toObject();
    const qint64 size1 = first["size"].toInteger();
    // Each row breaks one rule of a slice. 10 is not where a message starts; size1 - 1 stops one
    // byte short of the next separator; 1 << 30 asks for 1 GiB from a good start; -1 lies before
    // the file.
    const struct {
        const char* what;
        qint64 offset;
        qint64 size;
    } cases[] = {
        {"offset inside a message", 10, size1},
        {"end inside a message", 0, size1 - 1},
        {"beyond the end", second["offset"].toInteger(), 1 << 30},
        {"negative", -1, 10},
    };
    for (const auto& c : cases) {
        // A new logger for each case, so that an error logged by one row cannot satisfy the check
        // of the next.
        RecordingLogger log;
        EXPECT_FALSE(C_RJThunderbird().SaveMessage(inbox, SeenNow(inbox), env.Path("out"), c.offset, c.size))
            << c.what;
        EXPECT_TRUE(log.Has("-Error-Impossible de sauver le message Thunderbird, " + inbox + " a change depuis l'analyse"))
            << c.what;
        EXPECT_FALSE(QFileInfo::exists(env.Path("out"))) << c.what;
    }
    RecordingLogger log;
    // A mailbox that is missing, unlike one that changed, fails without a log line, and so does
    // the configuration item, which has no file to copy.
    EXPECT_FALSE(C_RJThunderbird().SaveMessage(Local() + "Nowhere", {}, env.Path("out"), 0, 10));
    EXPECT_FALSE(Item("$$Configuration")->Save(env.Path("out")));
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(ThunderbirdSave, RestoreAppendsToTheFolderMailbox)
{
    const QByteArray separated = "From - Mon Mar 03 10:00:00 2008\nX-Mozilla-Status: 0001\nSubject: kept\n\nhere\n";
    // Has no separator, so Restore() must write one. Its body holds a line starting "From ", which
    // a reader would take for a new message, and one that is already quoted.
    const QByteArray bare = "Return-Path: <a@b>\nSubject: bare\n\nFrom the start\n>From quoted\nend\n";
    WriteAll(env.Path("separated.eml"), separated);
    WriteAll(env.Path("bare.eml"), bare);
    // The rows run in order on the same profile: the second needs a line feed because the first
    // left the Inbox ending in "here\n". An empty destination means the item's own folder, a
    // leading slash is ignored, and a path outside the local folders is rebuilt below them,
    // "/home/u/x/" becoming home.sbd/u.sbd/x.
    const struct {
        const char* destination;
        const char* file;
        const char* mailbox;   // below the local folders
        const char* from;
        const char* subject;
        const char* gap; // written before the message
    } cases[] = {
        // The generated Inbox ends with an empty line, "separated.eml" without.
        {"", "separated.eml", "Inbox", "- Mon Mar 03 10:00:00 2008", "kept", ""},
        {"/Local Folders/Inbox", "bare.eml", "Inbox", "- Wed Jan 01 00:00:00 1970", "bare", "\n"},
        {"Local Folders/Trash", "separated.eml", "Trash", "- Mon Mar 03 10:00:00 2008", "kept", ""},
        {"Local Folders/Restored", "bare.eml", "Restored", "- Wed Jan 01 00:00:00 1970", "bare", ""},
        {"/home/u/x/", "separated.eml", "home.sbd/u.sbd/x", "- Mon Mar 03 10:00:00 2008", "kept", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        const QString mbox = Local() + c.mailbox;
        const QByteArray before = QFileInfo::exists(mbox) ? ReadAll(mbox) : QByteArray();
        // A missing or empty mailbox counts as 0 here, because PythonLast() would fail on it.
        const int count = before.isEmpty() ? 0 : PythonLast(mbox).value(0).toInt();
        ASSERT_EQ(Item("Local Folders/Inbox/")->Restore(env.Path(c.file), c.destination, false), "ok");
        const QByteArray after = ReadAll(mbox);
        ASSERT_TRUE(after.startsWith(before));
        const QByteArray added = after.mid(before.size());
        if (QByteArray(c.file) == "separated.eml") {
            // A file that brings its own separator is copied as it is, status line included.
            EXPECT_EQ(added, c.gap + separated);
        } else {
            // The added separator carries the epoch as its date, and the status lines are zero.
            // "From the start" gains a ">", while ">From quoted" does not gain a second one.
            EXPECT_EQ(added, c.gap
                                 + QByteArray(
                                     "From - Wed Jan 01 00:00:00 1970\nX-Mozilla-Status: 0000\n"
                                     "X-Mozilla-Status2: 00000000\n"
                                     "Return-Path: <a@b>\nSubject: bare\n\n>From the start\n>From quoted\nend\n"));
        }
        const QStringList last = PythonLast(mbox);
        // One more message, not two: an unquoted "From the start" would have been counted as a
        // message of its own.
        EXPECT_EQ(last.value(0).toInt(), count + 1);
        EXPECT_EQ(last.value(1), c.from);
        EXPECT_EQ(last.value(2), c.subject);
    }
    EXPECT_EQ(Item("Local Folders/Inbox/")->Restore(env.Path("missing.eml"), "", false), "");
    // The answer is false even though the Inbox is there and was just appended to.
    EXPECT_FALSE(Item("Local Folders/Inbox/")->Exists("Local Folders/Inbox/"));
}

// A restored message follows one empty line, whatever the mailbox's last
// line: only the line feeds missing are written, so that a message that
// already ends with its blank line is followed by the next one unchanged.
TEST_F(ThunderbirdSave, AppendedMessageFollowsOneEmptyLine)
{
    const QByteArray message = "From - Mon Mar 03 10:00:00 2008\nSubject: appended\n\nbody\n\n";
    WriteAll(env.Path("m.eml"), message);
    const QString trash = Local() + "Trash";
    // The gap completes two line feeds at the end: "body\n\n" needs none, "body\n" one, "body"
    // two. Carriage returns between them do not count, and the feeds added are bare even after CR
    // LF lines. A lone "\n" already is an empty line, and the one-byte files have nothing further
    // back to look at.
    const struct {
        const char* mailbox;
        const char* gap;
    } cases[] = {
        {"", ""},
        {"From - x\nSubject: a\n\nbody\n\n", ""},
        {"From - x\nSubject: a\n\nbody\n", "\n"},
        {"From - x\nSubject: a\n\nbody", "\n\n"},
        {"From - x\r\nSubject: a\r\n\r\nbody\r\n\r\n", ""},
        {"From - x\r\nSubject: a\r\n\r\nbody\r\n", "\n"},
        {"\n", ""},
        {"b", "\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mailbox);
        // Written afresh for each row, so here the order of the rows does not matter.
        WriteAll(trash, c.mailbox);
        ASSERT_EQ(Item("Local Folders/Inbox/")->Restore(env.Path("m.eml"), "Local Folders/Trash", false), "ok");
        EXPECT_EQ(ReadAll(trash), c.mailbox + QByteArray(c.gap) + message);
    }
    // Read back by Python's mailbox module: the earlier message keeps its
    // last line, the appended one is whole.
    WriteAll(trash, "From - x\nSubject: a\n\nlast line");
    ASSERT_EQ(Item("Local Folders/Inbox/")->Restore(env.Path("m.eml"), "Local Folders/Trash", false), "ok");
    const ProgramResult run = RunProgram(PythonProgram(),
                                         {"-c",
                                          "import mailbox,sys; mb=mailbox.mbox(sys.argv[1],create=False);"
                                          "sys.stdout.buffer.write(b'|'.join(mb.get_bytes(k) for k in mb.keys()))",
                                          trash});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // get_bytes() leaves out the separator, and the module drops the blank line that ends a
    // message. So "last line" followed by two line feeds reads back with one, and "body\n\n" as
    // "body\n".
    EXPECT_EQ(run.out, "Subject: a\n\nlast line\n|Subject: appended\n\nbody\n");
}

TEST_F(ThunderbirdSave, FailedAppendLeavesTheMailboxAsItWas)
{
    const QString inbox = Local() + "Inbox";
    const QByteArray before = ReadAll(inbox);
    WriteAll(env.Path("big.eml"), "From - x\n" + QByteArray(1 << 20, 'a') + "\n");
    // A file size limit just above the mailbox: the write fails part-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ would end the process by default; ignored, it lets the write fail with an error that
    // Restore() can handle.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Room for the mailbox and 1000 bytes more, against a message of over 1 MiB, so part of it can
    // reach the file before the failure. Only the soft limit is lowered, because a process without
    // privileges could not raise the hard one again.
    limited.rlim_cur = rlim_t(before.size() + 1000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    RecordingLogger log;
    const QString answer = Item("Local Folders/Inbox/")->Restore(env.Path("big.eml"), "", false);
    // The limit holds for the whole process, so it is lifted before the checks, which may
    // themselves write output.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(answer, "");
    // Whatever part was written has to be cut off again.
    EXPECT_EQ(ReadAll(inbox), before);
    EXPECT_TRUE(log.Has("-Error-Impossible de restaurer le message Thunderbird, "));

    // A destination that cannot be made: logged, nothing made.
    WriteAll(env.Path("m.eml"), "From - x\n\n");
    // The source file is good, so the failure comes from the ".." in the destination alone.
    EXPECT_EQ(Item("Local Folders/Inbox/")->Restore(env.Path("m.eml"), "Local Folders/../x", false), "");
    EXPECT_TRUE(log.Has("-Error-Impossible de restaurer le message Thunderbird, le dossier de destination n'existe pas"));
}

TEST_F(ThunderbirdSave, PreviewWritesOnlyPreviewEml)
{
    const QString folder = env.Path("preview/");
    QDir().mkpath(folder);
    WriteAll(env.Path("m.eml"), "From - x\nSubject: p\n\n");
    const QByteArray inbox = ReadAll(Local() + "Inbox");
    // With the last argument true the destination is a plain directory, and the answer is the path
    // of the file written instead of "ok".
    EXPECT_EQ(Item("Local Folders/Inbox/")->Restore(env.Path("m.eml"), folder, true), folder + "preview.eml");
    EXPECT_EQ(ReadAll(folder + "preview.eml"), "From - x\nSubject: p\n\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList({"preview.eml"}));
    EXPECT_EQ(ReadAll(Local() + "Inbox"), inbox);
}

// The restored book waits beside the old one while Thunderbird is given time
// to let go of it: under a name of the program's form, recorded, so that a run
// killed then leaves nothing once the program starts again.
TEST_F(ThunderbirdSave, AddressBookIsCopiedOutAndBack)
{
    C_RJStagedFiles::Start(env.Home());
    const QString book = Profile() + "abook.mab";
    // Hidden entries are listed as well, since a staged name that begins with a dot would
    // otherwise be missed.
    const auto staged = [&] {
        QStringList paths;
        for (const QString& name : QDir(Profile()).entryList(QDir::AllEntries | QDir::Hidden)) {
            if (C_RJStagedFiles::IsStagedName(QFile::encodeName(name)))
                paths << Profile() + name;
        }
        return paths;
    };
    // No record file means nothing recorded, the same as an empty one.
    const auto recorded = [&] {
        const QString record = env.Home() + "staged.lst";
        QByteArrayList paths;
        for (const S_RJStagedEntry& entry :
             C_RJStagedFiles::ReadRecord(QFile::exists(record) ? ReadAll(record) : QByteArray()))
            paths << entry.path;
        return paths;
    };
    FakeClock clock;
    QMap<QString, QByteArray> waiting;
    QByteArrayList recordedWaiting;
    // The staged copy exists only while Restore() waits, so it is looked at from inside the sleep.
    // The map is keyed by path: several sleeps over one file still give one entry, and a second
    // staged name would show up as a second.
    clock.OnSleep([&] {
        for (const QString& path : staged())
            waiting.insert(path, ReadAll(path));
        recordedWaiting = recorded();
    });
    const QByteArray original = ReadAll(book);
    auto item = Item("$$Address Book", {}, 0, 0, "#mailwab8.w$$");
    ASSERT_TRUE(item->Save(env.Path("book")));
    EXPECT_EQ(ReadAll(env.Path("book")), original);

    WriteAll(env.Path("newbook"), "new address book");
    const qint64 start = clock.MonotonicMs();
    EXPECT_EQ(item->Restore(env.Path("newbook"), "", false), "ok");
    EXPECT_EQ(ReadAll(book), "new address book");
    // The wait is measured on the fake clock, so the two seconds need not really pass.
    EXPECT_GE(clock.MonotonicMs() - start, 2000);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting.first(), "new address book");
    // The record holds the path as encoded bytes, and it must name the very file that was waiting.
    EXPECT_EQ(recordedWaiting, QByteArrayList({QFile::encodeName(waiting.firstKey())}));
    EXPECT_TRUE(staged().isEmpty());
    EXPECT_TRUE(recorded().isEmpty());

    // A copy that cannot be made (a full disk) keeps the old book.
    WriteAll(env.Path("bigbook"), QByteArray(200000, 'b'));
    // 200000 bytes cannot fit under a limit of 100000. The lambda turns the empty answer, which
    // means failure, into 1.
    EXPECT_EQ(
        RunWithFileSizeLimit(100000, [&] { return int(item->Restore(env.Path("bigbook"), "", false).isEmpty()); }),
        1);
    EXPECT_EQ(ReadAll(book), "new address book");
    EXPECT_TRUE(staged().isEmpty());
    // No abook.mab to save: the item fails.
    QFile::remove(book);
    // The item made at the start is used again, so the missing book is met by Save() itself.
    EXPECT_FALSE(item->Save(env.Path("book2")));
}
