/*
 * Checks how one message is cut out of a Eudora mailbox and rebuilt as a MIME file with its
 * attachments and embedded pictures. Save() puts the message between two others, scans the mailbox
 * to learn which outside files exist, and passes that list to the save with the message's
 * position; a hook between scan and save lets a test change those files. The file written is then
 * parsed again and its parts are compared by type, name, content id and MD5. Other tests cover
 * extraction by position and Base64 output, on one line or wrapped.
 */
#include "EudoraTestUtil.h"

#include "base/Utils.h"
#include "data/StringFile.h"
#include "mail/Eudora.h"
#include "mail/EudoraMailbox.h"
#include "mail/EudoraMime.h"
#include "support/NoDacOverride.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/SeenNow.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>

#include <cstdio>
#include <functional>

#include <sys/stat.h>

namespace {

// Opens each message in a mailbox. Positions and lengths count this line, and ExtractMessage
// copies it, but a saved MIME file must not contain it.
const QByteArray kSeparator = "From ???@??? Tue Jun 03 14:05:09 2008\r\n";

// The last line gets its CR LF too, so an empty item makes the blank line between headers and
// body: {"a", ""} gives "a\r\n\r\n".
QByteArray Lines(const QList<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

QString Md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// One MIME part as the tests compare it. Containers and text parts carry only a type and leave the
// rest empty; for an attached file, the MD5 is what proves its contents.
struct Part {
    QString type;
    QString file;
    QString cid;
    QString md5;
};

class EudoraMimeTest : public EudoraTest {
protected:
    void SetUp() override
    {
        EudoraTest::SetUp();
        // Each file has its own size and seed, so contents that end up under another file's name
        // show as a wrong MD5.
        report = SeededBytes(1000, 1);
        small = SeededBytes(100, 2);
        pic1 = SeededBytes(300, 3);
        pic2 = SeededBytes(301, 4);
        pic3 = SeededBytes(302, 5);
        Put(attach + "report.pdf", report);
        Put(attach + "small.bin", small);
        // A message names an attachment by its full path but an embedded picture by its bare name,
        // which is looked up in this folder.
        Put(base + "Embedded/pic1.jpg", pic1);
        Put(base + "Embedded/pic2.jpg", pic2);
        Put(base + "Embedded/pic3.jpg", pic3);
    }

    // The message saved from between two others of the mailbox, with the
    // files its scan saw (`betweenScanAndSave` runs after the scan); "" on
    // failure.
    QString Save(const QByteArray& message, const std::function<void()>& betweenScanAndSave = nullptr)
    {
        const QByteArray before = kSeparator + Lines({"From: a@b.c", "", "first"});
        const QByteArray after = kSeparator + Lines({"From: z@b.c", "", "last"});
        const QString mailbox = Put(base + "In.mbx", before + kSeparator + message + after);
        const C_RJSeenFiles outside = ScannedFiles(mailbox, before.size());
        if (betweenScanAndSave)
            betweenScanAndSave();
        const QString out = env.Path("out.eml");
        // Several cases may share this path, and callers check that a failed save leaves no file,
        // so an earlier result has to go first.
        QFile::remove(out);
        C_RJEudora eudora;
        // Start and length both include the separator line. SeenNow() takes the mailbox as it is
        // at this moment, so only the outside files can differ from what the scan saw.
        if (!eudora.SaveEudoraMessage(mailbox, SeenNow(mailbox), outside, out, before.size(),
                                      kSeparator.size() + message.size()))
            return QString();
        return out;
    }

    // The files the mailbox's scan saw for the message at `start`.
    C_RJSeenFiles ScannedFiles(const QString& mailbox, qint64 start)
    {
        C_RJEudoraFileSizes sizes;
        C_RJEudoraMailbox scanned(mailbox, base, sizes);
        EXPECT_TRUE(scanned.Open());
        StringFile list(env.Path("eumsg"), true, true);
        scanned.Parse(list, {});
        for (quint32 i = 0; i < list.GetCount(); ++i) {
            // Field 0 of a listed message is its start in the mailbox, and the files seen for it
            // begin at field 9. A line with fewer fields gives an empty list, not an error.
            const QStringList fields = SplitEscaped(list.Get(i), QLatin1Char('|'));
            if (fields.value(0) == QString::number(start))
                return C_RJSeenFiles::FromFields(fields.mid(9));
        }
        // Marks the test as failed but goes on with an empty list, because a fatal assertion
        // cannot be used where a value is returned.
        ADD_FAILURE() << "no message listed at " << start;
        return {};
    }

    // Keeps the order of the parts, which the comparisons rely on. A key absent from the JSON
    // reads as an empty string and so equals a field left as {} in an expected part.
    static QList<Part> PartsOf(const QJsonObject& mime)
    {
        QList<Part> parts;
        for (const QJsonValue& value : mime["parts"].toArray()) {
            const QJsonObject p = value.toObject();
            parts.append({p["type"].toString(), p["file"].toString(), p["cid"].toString(), p["md5"].toString()});
        }
        return parts;
    }

    // The sum comes from the bytes the test holds in memory, not from the file on disk.
    Part Attached(const QString& type, const QString& file, const QByteArray& bytes, const QString& cid = {}) const
    {
        return {type, file, cid, Md5(bytes)};
    }

    QByteArray report, small, pic1, pic2, pic3;
};

// Lets EXPECT_EQ compare whole lists of parts, all four fields counting.
bool operator==(const Part& a, const Part& b)
{
    return a.type == b.type && a.file == b.file && a.cid == b.cid && a.md5 == b.md5;
}

// GoogleTest calls this to show a part in a failure message. The MD5 is not printed, so two parts
// that look alike there may still differ in contents.
void PrintTo(const Part& p, std::ostream* os)
{
    *os << p.type.toStdString() << " " << p.file.toStdString() << " " << p.cid.toStdString();
}

TEST_F(EudoraMimeTest, ContentTypeBranchesAndMarkersReadByPython)
{
    const QString octet = "application/octet-stream";
    const QByteArray converted = "Attachment Converted: \"" + attach.toUtf8() + "report.pdf\"";
    // Without a content type the container is multipart/alternative; a multipart message keeps its
    // type and boundary; a single part with a file becomes multipart/mixed. A file named twice is
    // attached twice, and a path broken over two lines is joined ("rep" and "ort.pdf"). In the
    // embedded case the html holds two distinct ids, one@x appearing twice: pic1 gets <one@x>,
    // pic2 <two@x>, and pic3 has none left.
    const struct {
        const char* name;
        QByteArray message;
        QString boundary;   // "" for the generated one
        QList<Part> parts;
    } cases[] = {
        {"no content type", Lines({"From: a@b.c", "Subject: plain", "", "Hello", "world"}), {},
         {{"multipart/alternative", {}, {}, {}}, {"text/plain", {}, {}, {}}}},
        {"multipart with its boundary on the next line, one file named twice",
         Lines({"From: a@b.c", "Content-Type: multipart/mixed;", " boundary=\"b1\"", "", "See the report",
                converted, converted}),
         "b1",
         {{"multipart/mixed", {}, {}, {}}, {"text/plain", {}, {}, {}}, Attached(octet, "report.pdf", report),
          Attached(octet, "report.pdf", report)}},
        {"unquoted boundary",
         Lines({"From: a@b.c", "Content-Type: multipart/mixed; boundary=b2", "", "text", converted}), "b2",
         {{"multipart/mixed", {}, {}, {}}, {"text/plain", {}, {}, {}}, Attached(octet, "report.pdf", report)}},
        {"single part with an attachment whose path runs onto the next line",
         Lines({"From: a@b.c", "content-type: text/plain;", "\tcharset=iso-8859-1", "", "text",
                "Attachment Converted: \"" + attach.toUtf8() + "rep", "ort.pdf\""}),
         {},
         {{"multipart/mixed", {}, {}, {}}, {"text/plain", {}, {}, {}}, Attached(octet, "report.pdf", report)}},
        {"html parts, content ids and the three embedded forms",
         Lines({"From: a@b.c", "", "intro", "<x-html>", "<html><img src=\"cid:one@x\">", "<img src=\"cid:two@x\"><img src=\"cid:one@x\">",
                "</html>", "</x-html>", "after", "Embedded Content: pic1.jpg:0.1", "Contenu incorpore : pic2.jpg:0.2",
                "Embedded content : pic3.jpg:0.3"}),
         {},
         {{"multipart/alternative", {}, {}, {}}, {"text/plain", {}, {}, {}}, {"text/html", {}, {}, {}},
          {"text/plain", {}, {}, {}}, Attached(octet, "pic1.jpg", pic1, "<one@x>"),
          Attached(octet, "pic2.jpg", pic2, "<two@x>"), Attached(octet, "pic3.jpg", pic3)}},
        {"html seen without an html part, a missing attachment left out",
         Lines({"From: a@b.c", "", "<HTML><body>hi</body></HTML>",
                "Attachment Converted: \"" + attach.toUtf8() + "gone.pdf\""}),
         {},
         {{"multipart/alternative", {}, {}, {}}, {"text/html", {}, {}, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = Save(c.message);
        ASSERT_FALSE(out.isEmpty());
        const QJsonObject mime = ReadMime(out);
        EXPECT_TRUE(mime["multipart"].toBool());
        EXPECT_EQ(0, mime["defects"].toInt());
        // The header of the rebuilt message must take the place of the original one, not stand
        // beside it.
        EXPECT_EQ(1, mime["contentTypes"].toInt());
        // Only the beginning of a generated boundary is fixed here; the rest may vary.
        if (c.boundary.isEmpty())
            EXPECT_TRUE(mime["boundary"].toString().startsWith("----------KXVBOUNDARY1A2B3C"));
        else
            EXPECT_EQ(c.boundary, mime["boundary"].toString());
        EXPECT_EQ(c.parts, PartsOf(mime));
        const QByteArray bytes = ReadAll(out);
        // The file must end with the closing delimiter, the boundary between two pairs of dashes.
        // The next line would catch a separator copied from this message or from the one after it.
        EXPECT_TRUE(bytes.endsWith("\r\n--" + mime["boundary"].toString().toLatin1() + "--\r\n"));
        EXPECT_FALSE(bytes.contains("From ???@???"));
    }
}

// Once the body becomes a part of a multipart message, its transfer encoding has to move with it:
// MIME does not allow quoted-printable on a multipart container, and the text part would no longer
// be decoded without the header.
TEST_F(EudoraMimeTest, TextEncodingMovesIntoTheFirstPartOfARebuiltMessage)
{
    const QByteArray converted = "Attachment Converted: \"" + attach.toUtf8() + "small.bin\"";
    const struct {
        const char* name;
        QByteArray message;
    } cases[] = {
        {"single part with a file", Lines({"From: a@b.c", "Content-Type: text/plain; charset=iso-8859-1",
                                           "Content-Transfer-Encoding: quoted-printable", "", "caf=E9", converted})},
        {"no content type, folded encoding", Lines({"From: a@b.c", "Content-Transfer-Encoding:", " quoted-printable",
                                                    "Subject: s", "", "caf=E9"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = Save(c.message);
        ASSERT_FALSE(out.isEmpty());
        const ProgramResult read = RunPython(R"(
import email, sys
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.compat32)
text = m.get_payload()[0]
print(m.is_multipart(), m['Content-Transfer-Encoding'], sum(len(p.defects) for p in m.walk()))
print(text.get_content_type(), text['Content-Transfer-Encoding'], text.get_payload(decode=True).rstrip())
)",
                                             {out});
        ASSERT_EQ(0, read.exitCode) << read.err.constData();
        // In the first line, None shows that the encoding is gone from the top and 0 that no part
        // has a parse defect. In the second, =E9 is decoded to the byte 0xE9, which works only if
        // the header reached the text part. rstrip() keeps trailing line ends out of the
        // comparison.
        EXPECT_EQ("True None 0\ntext/plain quoted-printable b'caf\\xe9'\n", read.out.toStdString());
    }
}

TEST_F(EudoraMimeTest, SinglePartWithoutMarkersIsWrittenBackUnchanged)
{
    const QString out = Save(Lines({"From: a@b.c", "Content-Type: text/plain; charset=iso-8859-1", "Subject: caf\xe9",
                                    "", "line one", "", "line \xe9"}));
    ASSERT_FALSE(out.isEmpty());
    // Compared byte for byte: the lines keep their CR LF and the byte 0xE9 stays as it is, neither
    // recoded nor escaped. The blank line after the headers is expected as a lone "\n".
    EXPECT_EQ(QByteArray("From: a@b.c\r\nContent-Type: text/plain; charset=iso-8859-1\r\nSubject: caf\xe9\r\n"
                         "\nline one\r\n\r\nline \xe9\r\n"),
              ReadAll(out));
    EXPECT_FALSE(ReadMime(out)["multipart"].toBool());
}

TEST_F(EudoraMimeTest, AttachmentLinesAreThoseOfBase64Wrapping)
{
    const QString out = Save(Lines({"From: a@b.c", "", "x", "Attachment Converted: \"" + attach.toUtf8() + "small.bin\""}));
    ASSERT_FALSE(out.isEmpty());
    const QByteArray bytes = ReadAll(out);
    const QByteArray encoded = small.toBase64();
    // 100 bytes make 34 groups of up to three, each giving four characters: 34 * 4 = 136, so one
    // line of 76 and one of 60. The last group holds a single byte, hence the "==" at the end.
    ASSERT_EQ(136, encoded.size());
    EXPECT_TRUE(bytes.contains("\r\n\r\n" + encoded.left(76) + "\r\n" + encoded.mid(76) + "\r\n\r\n--"));
    EXPECT_TRUE(encoded.endsWith("=="));
}

TEST_F(EudoraMimeTest, NamesFromTheMailCannotReachOtherFiles)
{
    // Opening a pipe for reading waits until something writes to it, and /dev/zero never ends, so
    // a save that read either would hang. Both must be turned down before any reading.
    const QString fifo = env.Path("pipe");
    ASSERT_EQ(0, mkfifo(fifo.toUtf8().constData(), 0600));
    Put(base + "secret.txt", "secret");
    RecordingLogger log;
    const QString out = Save(Lines({"From: a@b.c", "", "text", "Attachment Converted: \"/dev/zero\"",
                                    "Attachment Converted: \"" + fifo.toUtf8() + "\"",
                                    "Embedded Content: ../secret.txt:0.1", "Embedded Content: a/b.jpg:0.2"}));
    // Names that are refused do not fail the save; the message is written without them.
    ASSERT_FALSE(out.isEmpty());
    const QJsonObject mime = ReadMime(out);
    EXPECT_EQ(2, mime["parts"].toArray().size());   // the container and its text
    EXPECT_TRUE(log.Has("not attached: /dev/zero"));
    EXPECT_TRUE(log.Has("not attached: " + fifo));
    EXPECT_TRUE(log.Has("embedded name ignored: ../secret.txt"));
}

// An attachment or embedded picture is attached only from the file the scan
// saw at its path. One replaced since, or that cannot be read, fails the save
// and leaves no file; one removed since, or missing at the scan, is left out.
TEST_F(EudoraMimeTest, OutsideFilesAreAttachedOnlyAsTheScanSawThem)
{
    const QString reportPath = attach + "report.pdf";
    const QString picturePath = base + "Embedded/pic1.jpg";
    const QByteArray message = Lines({"From: a@b.c", "", "text",
                                      "Attachment Converted: \"" + reportPath.toUtf8() + "\"",
                                      "Embedded Content: pic1.jpg:0.1"});
    // Renaming another file over the path leaves a file there, but not the one the scan saw.
    const auto replace = [&](const QString& path) {
        Put(env.Path("other"), "not the file seen");
        ASSERT_EQ(
            std::rename(QFile::encodeName(env.Path("other")).constData(), QFile::encodeName(path).constData()), 0);
    };
    // One table holds both outcomes: an empty attached list means the save must fail with the
    // logged line, any other list names the files that must be in the message. A file that appears
    // only after the scan is left out without an error, because the scan did not list it.
    const struct {
        const char* name;
        std::function<void()> beforeScan;
        std::function<void()> afterScan;
        QStringList attached; // "" when the save fails
        QString logged;       // the failure logged
    } cases[] = {
        {"nothing changed", nullptr, nullptr, {"pic1.jpg", "report.pdf"}, {}},
        {"the attachment missing at the scan, there at the save",
         [&] { QFile::remove(reportPath); },
         [&] { Put(reportPath, "arrived after the scan"); },
         {"pic1.jpg"},
         {}},
        {"the attachment removed since", nullptr, [&] { QFile::remove(reportPath); }, {"pic1.jpg"}, {}},
        {"the attachment replaced since",
         nullptr,
         [&] { replace(reportPath); },
         {},
         "-Error-Impossible de sauver le message Eudora > Fichier remplace depuis l'analyse : " + reportPath},
        {"the picture replaced since",
         nullptr,
         [&] { replace(picturePath); },
         {},
         "-Error-Impossible de sauver le message Eudora > Fichier remplace depuis l'analyse : " + picturePath},
        {"the attachment cannot be read",
         nullptr,
         [&] { QFile::setPermissions(reportPath, {}); },
         {},
         "-Error-Impossible de sauver le message Eudora, impossible de lire " + reportPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the one before may have removed or replaced them.
        Put(reportPath, report);
        Put(picturePath, pic1);
        if (c.beforeScan)
            c.beforeScan();
        RecordingLogger log;
        QString out;
        {
            // Root would read the file stripped of its permissions, and the last case could not
            // fail. Scan and save both run inside this scope.
            ScopedNoDacOverride asAUser;
            ASSERT_TRUE(asAUser.Dropped());
            out = Save(message, c.afterScan);
        }
        EXPECT_EQ(out.isEmpty(), c.attached.isEmpty());
        if (c.attached.isEmpty()) {
            EXPECT_FALSE(QFile::exists(env.Path("out.eml")));
            // the cause alone
            const QStringList errors = log.Lines().filter("-Error-");
            ASSERT_EQ(1, errors.size()) << errors.join('\n').toStdString();
            EXPECT_TRUE(errors[0].startsWith(c.logged)) << errors[0].toStdString();
            continue;
        }
        QStringList attached;
        // The container and the text have no file name, so only attached files are collected. They
        // are sorted because their order is not the point here: report.pdf is named first in the
        // message, yet the table lists pic1.jpg first.
        for (const Part& part : PartsOf(ReadMime(out)))
            if (!part.file.isEmpty())
                attached << part.file;
        attached.sort();
        EXPECT_EQ(c.attached, attached);
        EXPECT_TRUE(log.Lines().filter("-Error-").isEmpty()) << log.Lines().join('\n').toStdString();
    }
}

TEST_F(EudoraMimeTest, MessageMovedSinceTheScanIsRefused)
{
    const QByteArray first = kSeparator + Lines({"From: a@b.c", "", "one"});
    const QByteArray second = kSeparator + Lines({"From: z@b.c", "", "two"});
    const QString mailbox = Put(base + "In.mbx", first + second);
    const QString out = env.Path("out.eml");
    // A message is accepted only if a separator starts at its first byte and its end falls on
    // another separator or on the end of the mailbox. Both messages take 39 + 13 + 2 + 5 = 59
    // bytes, so the mailbox has 118; start 59 with length 60 would end at 119, past it.
    const struct {
        qint64 start;
        qint64 length;
        bool ok;
    } cases[] = {
        {0, first.size(), true},
        {first.size(), second.size(), true},
        {1, first.size() - 1, false},                          // not at a separator
        {0, first.size() - 2, false},                          // does not end at one
        {first.size(), second.size() + 1, false},              // past the end (truncated mailbox)
        {0, 0, false},
        {-5, 10, false},
    };
    C_RJEudora eudora;
    for (const auto& c : cases) {
        RecordingLogger log;
        EXPECT_EQ(c.ok, eudora.ExtractMessage(mailbox, SeenNow(mailbox), out, c.start, c.length))
            << c.start << " " << c.length;
        // The refusal is logged in exactly the cases that fail, so an accepted message must not
        // log it.
        EXPECT_EQ(!c.ok, log.Has("is no longer at"));
        if (c.ok) {
            EXPECT_EQ((first + second).mid(c.start, c.length), ReadAll(out));
        }
    }
    EXPECT_FALSE(eudora.ExtractMessage(base + "None.mbx", SeenNow(base + "None.mbx"), out, 0, 10));
    EXPECT_FALSE(eudora.SaveEudoraMessage(mailbox, SeenNow(mailbox), {}, out, 1, 10));
    // The accepted cases above did write this file, so its absence shows that a refused call also
    // removes an earlier result.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(EudoraMimeTest, Base64EncodeWritesOneLine)
{
    C_RJEudora eudora;
    const QString target = env.Path("b64.txt");
    Put(target, "old content that must go");
    ASSERT_TRUE(eudora.Base64Encode(attach + "report.pdf", target));
    // 1000 bytes give 334 groups and so 1336 characters, with no line break among them, unlike the
    // wrapped form used for attachments.
    EXPECT_EQ(report.toBase64(), ReadAll(target));
    EXPECT_FALSE(eudora.Base64Encode(attach + "gone.pdf", target));
}

TEST_F(EudoraMimeTest, StreamedBase64MatchesWholeEncodingAcrossChunks)
{
    // sizes around the encoder's chunk of 1152 lines of 57 bytes
    for (const int size : {0, 1, 2, 3, 56, 57, 58, 57 * 1152 - 1, 57 * 1152, 57 * 1152 + 1, 200000}) {
        QByteArray data = SeededBytes(size, size);
        QBuffer in(&data);
        in.open(QIODevice::ReadOnly);
        QByteArray wrapped;
        QBuffer out(&wrapped);
        out.open(QIODevice::WriteOnly);
        // 57 bytes give exactly 76 characters. A chunk of 57 * 1152 = 65664 bytes is a multiple of
        // three, so no '=' padding may appear where two chunks meet; 200000 bytes cross three such
        // borders.
        ASSERT_TRUE(WriteBase64(in, out, 76));
        QByteArray expected;
        const QByteArray encoded = data.toBase64();
        // Builds the same wrapping from the whole encoding at once. Size 0 never enters the loop,
        // so nothing at all is expected, not even a line end, and 57 bytes give a single line with
        // no empty one after it.
        for (int at = 0; at < encoded.size(); at += 76)
            expected += encoded.mid(at, 76) + "\r\n";
        EXPECT_EQ(expected, wrapped) << size;
    }
}

}  // namespace
