// Streams, progress, the bandwidth cap, cancel from the receiver, and what the log shows.
#include "NetTestUtil.h"

#include "base/Log.h"

#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// Runs uploads and downloads through one client against the local service, then judges them by
// return code, by the progress entries the receiver kept, by the bytes that arrived and by the
// lines the logger recorded. Tests that look at progress must call SetReceiver before the request.
// Entries pile up over the requests of one test, so each check reads them right after the transfer
// it is about.
class NetTransferTest : public NetTest {
protected:
    // Content depends only on the index, so runs are repeatable: bytes 0, 1 and 2 are 0, 4 and 8,
    // and index 63 gives 257, which wraps to 1. The product stays within int for the sizes used
    // here; the largest, 8 << 20, reaches about 1.1 billion.
    QString MakeFile(const char* name, int size)
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 131) >> 5);
        WriteAll(env.Path(name), bytes);
        return env.Path(name);
    }

    RecordingReceiver receiver;
};

TEST_F(NetTransferTest, UploadProgressClimbsToTheTotal)
{
    const QMap<QString, QString> files{{"fichier", MakeFile("up.bin", 3 << 20)}};
    net.SetReceiver(&receiver);
    ASSERT_EQ(net.RequestForm(QUrl("/sink?discard=1"), &files, nullptr, {}, nullptr, {}), 0);
    const auto entries = receiver.Entries();
    ASSERT_FALSE(entries.empty());
    quint64 last = 0;
    for (const auto& e : entries) {
        // With no destination file, the upload is the only direction reported.
        EXPECT_EQ(e.id, CMD_PROGRESS_UPLOAD);
        // Equal values are allowed, since two reports may come without new bytes between them.
        EXPECT_GE(e.first, last);
        last = e.first;
    }
    EXPECT_EQ(entries.back().first, entries.back().second);
    // The total also counts the multipart headers and boundaries, so it must exceed the 3145728
    // bytes of the file.
    EXPECT_GT(entries.back().second, quint64(3 << 20));   // the whole form

    net.SetHasReceiver(false);
    ASSERT_EQ(net.RequestForm(QUrl("/sink?discard=1"), &files, nullptr, {}, nullptr, {}), 0);
    // The same upload again adds no entry: the count is still that of the first run.
    EXPECT_EQ(receiver.Entries().size(), entries.size());
}

TEST_F(NetTransferTest, DownloadIsExactAndEchoesTheExpectedSize)
{
    net.SetReceiver(&receiver);
    // Deliberately not the real size of 1048576, so a second value of 777 can only be the
    // announced number and not one taken from the response.
    net.SetExpectedSize(777);
    const QMap<QString, QString> files{{"fichier", MakeFile("small.bin", 1000)}};
    ASSERT_EQ(net.RequestForm(QUrl("/blob/1048576"), &files, nullptr, env.Path("blob.bin"), nullptr, {}), 0);
    // The expected bytes go to disk so that cmp, an outside program, compares the two files.
    WriteAll(env.Path("expected.bin"), Blob(1048576));
    EXPECT_EQ(RunProgram("cmp", {env.Path("blob.bin"), env.Path("expected.bin")}).exitCode, 0);

    const auto entries = receiver.Entries();
    ASSERT_FALSE(entries.empty());
    for (const auto& e : entries) {
        EXPECT_EQ(e.id, CMD_PROGRESS_DOWNLOAD);   // files and a destination: download only
        EXPECT_EQ(e.second, 777u);
    }
    // The count of received bytes is real even though the announced total is smaller.
    EXPECT_EQ(entries.back().first, 1048576u);
    EXPECT_TRUE(logger.Has("Downloaded file (name=" + env.Path("blob.bin") + " size=1048576) is:"));
    EXPECT_TRUE(logger.Has("... End of downloaded file"));
}

// What arrives names or holds the user's files (listings, logs, packages):
// this user's alone whatever the umask, also over a file an earlier run left
// open to others.
TEST_F(NetTransferTest, ADownloadIsThisUsersAloneWhateverTheUmask)
{
    WriteAll(env.Path("older.bin"), "an older download");
    ASSERT_TRUE(QFile::setPermissions(env.Path("older.bin"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // With no umask bits to help, mode 0600 has to come from the client itself. The mask belongs
    // to the whole process, so the old one is kept to be put back.
    const mode_t mask = ::umask(0);
    for (const char* name : {"new.bin", "older.bin"}) {
        ASSERT_EQ(net.RequestForm(QUrl("/blob/1000"), nullptr, nullptr, env.Path(name), nullptr, {}), 0) << name;
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(env.Path(name)).constData(), &st), 0) << name;
        // 07777 drops the file type and keeps the permission, set-id and sticky bits, so none of
        // those may be set either.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
        EXPECT_EQ(ReadAll(env.Path(name)), Blob(1000)) << name;
    }
    ::umask(mask);
}

// Into memory: the same bytes, progress and log as into a file; a reply
// longer than the limit ends the transfer as a write error.
TEST_F(NetTransferTest, DownloadIntoMemoryHoldsItsLimit)
{
    net.SetReceiver(&receiver);
    net.SetExpectedSize(777);
    QByteArray bytes;
    // The limit is inclusive: a reply of exactly 1048576 bytes still fits.
    ASSERT_EQ(net.RequestBytes(QUrl("/blob/1048576"), {}, bytes, 1048576), 0);
    EXPECT_EQ(bytes, Blob(1048576));
    const auto entries = receiver.Entries();
    ASSERT_FALSE(entries.empty());
    for (const auto& e : entries) {
        EXPECT_EQ(e.id, CMD_PROGRESS_DOWNLOAD);
        EXPECT_EQ(e.second, 777u);
    }
    EXPECT_EQ(entries.back().first, 1048576u);
    EXPECT_TRUE(logger.Has("Downloaded file (name=(memory) size=1048576) is:"));

    // One byte over the limit is enough to fail.
    EXPECT_EQ(net.RequestBytes(QUrl("/blob/1048577"), {}, bytes, 1048576), NET_WRITE_ERROR);
    EXPECT_LE(bytes.size(), 1048576);
    // What is left in the buffer after the failure may be partial, but it has to be a true
    // beginning of the content.
    EXPECT_TRUE(Blob(1048576).startsWith(bytes));
    // The connection that was ended leaves the next request unharmed.
    ASSERT_EQ(net.RequestBytes(QUrl("/blob/1000"), {}, bytes, 1000), 0);
    // Equality also shows that the buffer was replaced and not appended to.
    EXPECT_EQ(bytes, Blob(1000));
}

TEST_F(NetTransferTest, ReplyKeepsEveryByte)
{
    service().Route("GET", "/bytes", [](svc::Call&, httplib::Response& res) {
        // The length is explicit because the NUL would otherwise end the string after "a". The
        // literal is split before "c" because c is a hex digit and would join the \xE9 escape.
        res.set_content(std::string("a\0b\xE9" "c", 5), "application/octet-stream");
    });
    QString reply;
    ASSERT_EQ(Get("/bytes", &reply), 0);
    EXPECT_EQ(reply, QString::fromLatin1(QByteArray("a\0b\xE9" "c", 5)));
}

TEST_F(NetTransferTest, CapHoldsTheAverageRate)
{
    const QMap<QString, QString> files{{"fichier", MakeFile("capped.bin", 4 << 20)}};
    // Static, so the cap is set on the class and not on this one client.
    C_RJNet::SetMaxBandwidth(2000.0);
    net.SetReceiver(&receiver);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(net.RequestForm(QUrl("/sink?discard=1"), &files, nullptr, {}, nullptr, {}), 0);
    // 4194304 bytes in no less than 1900 ms means an average of at most about 2.2 million bytes
    // per second.
    EXPECT_GE(timer.elapsed(), 1900);
    // The generous upper bound only catches a transfer that stalls under the cap.
    EXPECT_LT(timer.elapsed(), 20000);
}

TEST_F(NetTransferTest, CancelFromTheReceiverEndsTheTransfer)
{
    const QMap<QString, QString> files{{"fichier", MakeFile("big.bin", 8 << 20)}};
    C_RJNet::SetMaxBandwidth(1000.0);   // slow enough that the cancel lands mid-transfer
    receiver.onCommand = [this](const RecordingReceiver::Entry& e) {
        // Waits for the first bytes to move, so that the cancel meets a running transfer and not
        // one about to start.
        if (e.first > 0)
            net.Cancel(0);
    };
    net.SetReceiver(&receiver);
    // A cancelled request returns 2, while the log names curl's own reason.
    EXPECT_EQ(net.RequestForm(QUrl("/sink"), &files, nullptr, {}, nullptr, {}), 2);
    EXPECT_TRUE(logger.Has("-Error-result = CURLE_ABORTED_BY_CALLBACK : dt="));
    // The cancel holds until the owner resets it.
    receiver.onCommand = nullptr;
    // The callback is gone by now, so only the cancel still in force can produce this 2.
    EXPECT_EQ(Get("/echo"), 2);
    net.ResetCancel();
    EXPECT_EQ(Get("/echo"), 0);
}

TEST_F(NetTransferTest, LogShowsNeitherSessionNorKeys)
{
    service().Route("POST", "/secret", [](svc::Call&, httplib::Response& res) {
        res.set_content("result=1\nclef1=K3yV4lue\nserial=TEST0001\n", "text/plain");
    });
    const QMap<QString, QString> login{{"command", "CHECK_LOGIN"}};
    const QMap<QString, QString> form{{"command", "INIT"}};
    ASSERT_EQ(net.RequestForm(QUrl("/login"), nullptr, &login, {}, nullptr, {}), 0);
    QString reply;
    ASSERT_EQ(net.RequestForm(QUrl("/secret"), nullptr, &form, {}, &reply, {}), 0);
    // The caller still gets the whole reply; hiding the key concerns the log alone.
    EXPECT_TRUE(reply.contains("clef1=K3yV4lue"));
    // The session travels as the first part of the form. Its length is checked so that the search
    // of the log below looks for a real value.
    const std::string session = service().log().Requests().back().parts.at(0).head;
    ASSERT_EQ(session.size(), 32u);

    EXPECT_TRUE(logger.Has("C_RJNet::RequestForm() > Result string is:***"));
    EXPECT_TRUE(logger.Has("C_RJNet::RequestForm() > Result string is:1"));
    EXPECT_FALSE(logger.Has("K3yV4lue"));
    EXPECT_FALSE(logger.Has(QString::fromStdString(session)));
}

// A page and an image, as a reply, as a download into a file and into
// memory: each log line shows at most the first kLogHeadLength bytes, as
// printable text, and nothing of the body beyond them.
TEST_F(NetTransferTest, LogShowsOnlyThePrintableStartOfARepliesAndDownloads)
{
    // The marker starts 31 + 300 = 331 bytes into the page and 18 + 400 = 418 bytes into the
    // image, beyond the part that may be logged.
    std::string page = "<!DOCTYPE html>\n<html><body>\t\r\n" + std::string(300, 'p') + "BODY-MARKER";
    page += std::string(100000, 'q') + "</body></html>\n";
    // The explicit length of 18 keeps the NUL bytes inside the header.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
    png += std::string(400, '\0') + "BODY-MARKER" + std::string(50000, '\x9c');
    for (const auto& [path, body] : {std::pair<const char*, std::string*>{"/page", &page}, {"/image", &png}}) {
        // Copied for the handler, which runs after this loop iteration has ended.
        const std::string content = *body;
        service().Route("GET", path, [content](svc::Call&, httplib::Response& res) {
            res.set_content(content, "application/octet-stream");
        });
    }
    for (const char* path : {"/page", "/image"}) {
        QString reply;
        ASSERT_EQ(Get(path, &reply), 0);
        ASSERT_EQ(net.RequestForm(QUrl(path), nullptr, nullptr, env.Path("download.bin"), nullptr, {}), 0);
        QByteArray bytes;
        ASSERT_EQ(net.RequestBytes(QUrl(path), {}, bytes, 1 << 20), 0);
    }
    const QString resultLine = "C_RJNet::RequestForm() > Result string is:";
    int shown = 0;
    for (const auto& [level, line] : logger.Entries()) {
        EXPECT_FALSE(line.contains("BODY-MARKER")) << line.toStdString();
        // Holds for every recorded line: control characters and anything outside ASCII must have
        // been escaped.
        for (const QChar c : line)
            ASSERT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7F) << line.toStdString();
        const bool head = line.startsWith("<!DOCTYPE") || line.startsWith("\\x89PNG");
        // The start of a body is logged in two shapes: on a line of its own for downloads, or
        // behind the result prefix for replies. Other lines give an empty text and are skipped.
        const QString text = head ? line : line.startsWith(resultLine) ? line.mid(resultLine.size()) : QString();
        if (text.isEmpty())
            continue;
        ++shown;
        EXPECT_EQ(level, 2);
        // Each escape stands for one byte: at most kLogHeadLength of them, then "...".
        QString unescaped = text;
        // Folds each escape into one character so that the length counts bytes: the 11 characters
        // of \x89PNG\r\n become #PNG##, which is 6.
        unescaped.replace(QRegularExpression("\\\\(x[0-9a-f]{2}|[nrt])"), "#");
        // Exact and not just an upper bound, because both bodies are longer than the head.
        EXPECT_EQ(unescaped.size(), kLogHeadLength + 3) << text.toStdString();
        EXPECT_TRUE(text.endsWith("...")) << text.toStdString();
    }
    // Two paths, each fetched in three ways. Without this count, a head that was never logged
    // would pass unnoticed.
    EXPECT_EQ(shown, 6);
    EXPECT_TRUE(logger.Has("<!DOCTYPE html>\\n<html><body>\\t\\r\\nppp"));
    EXPECT_TRUE(logger.Has("\\x89PNG\\r\\n\\x1a\\n\\x00\\x00\\x00\\rIHDR\\xff\\xfe\\x00"));
}

} // namespace
