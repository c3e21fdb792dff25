/*
 * Checks how the header block of a mail becomes the subject, sender and date of a listing line.
 * The path under test has three steps: ReadBlock collects lines from a mailbox, Parse turns them
 * into fields under one client's options, and Finish replaces what is missing or unfit for the
 * listing. The tables take Parse and Finish separately, so the same header may have different
 * expected texts before and after Finish. The last two tests compare with Python: its email
 * package for encoded words, and generated messages for the whole path.
 */
#include "mail/MailHeaders.h"
#include "mail/Thunderbird.h"

#include "support/Process.h"
#include "support/TempEnv.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Each byte becomes the character of the same code, so "\xe9" in a table is one e with an acute
// accent and "\xc3\xa9" is two characters.
QString Text(const char* latin1) { return QString::fromLatin1(latin1); }

// Only the status rule is on here; the "/mixed" rule of ParseEudora is off.
S_RJMailHeaders ParseThunderbird(const QStringList& lines)
{
    return C_RJMailHeaderReader(C_RJMailHeaderReader::kMozillaStatus).Parse(lines);
}

S_RJMailHeaders ParseEudora(const QStringList& lines)
{
    return C_RJMailHeaderReader(C_RJMailHeaderReader::kMixedAttachment).Parse(lines);
}

} // namespace

TEST(ParseDateTest, Table)
{
    // A bad field is replaced alone (month by January, day by 1, year by 1970), but an impossible
    // date or time resets the whole value to 1970-01-01 00:00:00. A day too large for an int
    // resets everything too, unlike the day "x". Two-digit years turn at 80: 79 gives 2079, 80
    // gives 1980.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Tue, 3 Jun 2008 14:05:09 +0200", "2008-06-03 14:05:09"},
        {"3 jun 08 14:05", "2008-06-03 00:00:00"},          // no seconds: midnight
        {"3 Sept 2008 14:05:09", "2008-01-03 14:05:09"},    // unknown month: January
        {"3 Jun 79 10:00:00", "2079-06-03 10:00:00"},
        {"3 Jun 80 10:00:00", "1980-06-03 10:00:00"},
        {"3 Jun 99 10:00:00", "1999-06-03 10:00:00"},
        {"x Jun 2008 10:00:00", "2008-06-01 10:00:00"},     // day not a number: 1
        {"3 Jun year 10:00:00", "1970-06-03 10:00:00"},     // year not a number: 1970
        {"31 Feb 2008 10:00:00", "1970-01-01 00:00:00"},    // impossible date
        {"3 Jun 2008 25:00:00", "1970-01-01 00:00:00"},     // impossible time
        {"99999999999 Jun 2008 10:00:00", "1970-01-01 00:00:00"},
        {"", "1970-01-01 00:00:00"},
        // Fields as written, whatever the local time rules say: this is a gap
        // of the Paris summer-time change.
        {"30 Mar 2008 02:30:00", "2008-03-30 02:30:00"},
    };
    // Paris clocks jumped from 02:00 to 03:00 on 30 March 2008, so the 02:30 of the last row does
    // not exist there; the zone must be set before the loop for that row to test anything.
    qputenv("TZ", "Europe/Paris");
    for (const auto& c : cases)
        EXPECT_EQ(C_RJThunderbird::ParseDate(Text(c.text)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                  Text(c.expected))
            << c.text;
}

TEST(MailHeaderReaderTest, SubjectTable)
{
    // These are the texts before Finish. "Y2Fmw6k=" decodes to the bytes 63 61 66 C3 A9: four
    // characters when read as UTF-8, five when read as Latin-1. In the folded row with two encoded
    // words, "6Q==" is the byte E9, and the tab before the second word is dropped with the other
    // text around it.
    const struct {
        QStringList lines;
        const char* subject;   // Latin-1 bytes of the expected text
    } cases[] = {
        {{"Subject: =?ISO-8859-1?Q?caf=E9?="}, "caf\xe9"},
        {{"Subject: =?UTF-8?B?Y2Fmw6k=?="}, "caf\xe9"},
        // Only an upper-case "?UTF-8?" marks UTF-8: the bytes stay Latin-1 characters.
        {{"Subject: =?utf-8?B?Y2Fmw6k=?="}, "caf\xc3\xa9"},
        // "?b?" is not an encoded word: the piece goes in as it stands.
        {{"Subject: =?utf-8?b?Y2Fmw6k=?="}, "=?utf-8?b?Y2Fmw6k=?="},
        // The text around the encoded word is dropped.
        {{"subject: Re: =?ISO-8859-1?Q?caf=E9?= (2)"}, "caf\xe9"},
        // Folded: continuation pieces are taken whole, blank kept.
        {{"Subject: first", " second"}, "first second"},
        {{"Subject: =?ISO-8859-1?Q?a=E9?=", "\t=?ISO-8859-1?B?6Q==?="}, "a\xe9\xe9"},
        // A "?Q?" without "?=" after it is no encoded word.
        {{"Subject: a?Q?b"}, "a?Q?b"},
        {{"Subject: x?= then ?B?QUJD"}, "x?= then ?B?QUJD"},
        {{"SUBJECT:    spaced   "}, "spaced"},
        {{"Subject: a/b|c"}, "a/b|c"},   // unchanged here; Finish blanks them
        {{"Subject: =?ISO-8859-1?Q?a_b?="}, "a_b"},   // '_' stays: the decoder is the body's one
    };
    for (const auto& c : cases) {
        const S_RJMailHeaders h = ParseThunderbird(c.lines);
        EXPECT_EQ(h.subject, Text(c.subject)) << c.lines.join('\n').toStdString();
        // A subject counts as present even when its text was taken over undecoded.
        EXPECT_TRUE(h.hasSubject);
    }
}

TEST(MailHeaderReaderTest, SenderAndDateTable)
{
    // A sender that is present but empty becomes "unknow" already in Parse; "[Unknown]" comes only
    // from Finish, when there was no sender at all. Repeated headers differ: a second From
    // replaces the first, while a Date that does not fit the pattern leaves the earlier one. An
    // empty expected text means that the field stays unset. The pattern is stricter than
    // ParseDate, which accepts "jun" in lower case.
    const struct {
        QStringList lines;
        const char* sender;
        const char* date;
    } cases[] = {
        {{"From: Jean Dupont <jean@example.org>"}, "jean@example.org", ""},
        {{"From:   jean@example.org  "}, "jean@example.org", ""},
        {{"from: a|b"}, "a b", ""},
        {{"From:   "}, "unknow", ""},
        {{"From: <>"}, "unknow", ""},
        {{"From: first", "From: second"}, "second", ""},
        {{"Date: Tue, 3 Jun 2008 14:05:09 +0200"}, "", "03-06-2008 14:05:09"},
        {{"date: 3 Jun 2008 14:05:09 +0200"}, "", "03-06-2008 14:05:09"},
        {{"Date: 3 jun 08 14:05"}, "", ""},     // month must be written as the pattern says
        {{"Date: 3 Jun 08 14:05"}, "", "03-06-2008 00:00:00"},
        {{"Date: Tuesday, 3 Jun 2008 14:05:09"}, "", ""},
        {{"Date: 3/6/2008"}, "", ""},
        {{"Date: 3 Jun 2008 14:05:09 +0200", "Date: nonsense"}, "", "03-06-2008 14:05:09"},
    };
    for (const auto& c : cases) {
        const S_RJMailHeaders h = ParseEudora(c.lines);
        EXPECT_EQ(h.sender, Text(c.sender)) << c.lines.join('\n').toStdString();
        EXPECT_EQ(h.date, Text(c.date)) << c.lines.join('\n').toStdString();
    }
}

TEST(MailHeaderReaderTest, ClientOptions)
{
    // The status is read as hexadecimal bits. Compared with 0001, which is kept below, 0009 adds
    // the bit 0008 and 0401 the bit 0400; either one is enough to skip the message. A value that
    // is no number, such as "zz", skips nothing.
    const QStringList deleted = {"From - x", "X-Mozilla-Status: 0009", "Subject: hidden"};
    EXPECT_TRUE(ParseThunderbird(deleted).skip);
    EXPECT_FALSE(ParseThunderbird(deleted).hasSubject) << "no header after the status is looked at";
    EXPECT_TRUE(ParseThunderbird({"X-Mozilla-Status: 0401"}).skip);
    EXPECT_FALSE(ParseThunderbird({"X-Mozilla-Status: 0001"}).skip);
    EXPECT_FALSE(ParseThunderbird({"X-Mozilla-Status: zz"}).skip);
    EXPECT_TRUE(ParseThunderbird({"X-Mozilla-Status2: 10000000"}).attachment);
    // The later line decides: its 0 clears the mark that the first line set.
    EXPECT_FALSE(ParseThunderbird({"X-Mozilla-Status2: 10000000", "X-Mozilla-Status2: 0"}).attachment);
    EXPECT_FALSE(ParseEudora(deleted).skip) << "Eudora has no status rule";

    // The same header under both option sets shows that "/mixed" marks an attachment for Eudora
    // alone.
    const QStringList mixed = {"Content-Type: multipart/mixed; boundary=x"};
    EXPECT_TRUE(ParseEudora(mixed).attachment);
    EXPECT_FALSE(ParseThunderbird(mixed).attachment);
    // The "/mixed" rule comes before "subject:": such a subject stays unset.
    const S_RJMailHeaders s = ParseEudora({"Subject: see text/mixed"});
    EXPECT_TRUE(s.attachment);
    EXPECT_FALSE(s.hasSubject);
}

TEST(MailHeaderReaderTest, FinishGivesListingTexts)
{
    // With no header parsed, each field gets its own placeholder.
    S_RJMailHeaders none;
    none.Finish();
    EXPECT_EQ(none.date, "01-01-1970 00:00:00");
    EXPECT_EQ(none.subject, "[no subject]");
    EXPECT_EQ(none.sender, "[Unknown]");

    S_RJMailHeaders h;
    // The slash, bar, backslash and tab each become one blank, so the length stays the same.
    h.subject = QStringLiteral("a/b|c\\d\te");
    // The sender has another rule: its backslash becomes a slash, CR and LF become one blank each,
    // and nothing is trimmed. The final "\r\n " therefore gives three blanks.
    h.sender = QStringLiteral(" dom\\user\r\n ");
    h.date = QStringLiteral("03-06-2008 14:05:09");
    h.Finish();
    EXPECT_EQ(h.subject, "a b c d e");
    EXPECT_EQ(h.sender, " dom/user   ");
    EXPECT_EQ(h.date, "03-06-2008 14:05:09");

    S_RJMailHeaders blank;
    // A subject of blanks alone is treated as a missing one.
    blank.subject = QStringLiteral("  ");
    blank.Finish();
    EXPECT_EQ(blank.subject, "[no subject]");
}

TEST(MailHeaderReaderTest, ReadBlockStopsAtTheEmptyLine)
{
    // The line ends are mixed on purpose of the check: CRLF and LF are both cut from the collected
    // lines. The last line has no line end at all.
    QByteArray mbox = "From - Tue\r\nSubject: a\r\nFrom: b\n\nbody\nFrom - next\nSubject: last";
    QBuffer file(&mbox);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(C_RJMailHeaderReader::ReadBlock(file, {}), QStringList({"From - Tue", "Subject: a", "From: b"}));
    EXPECT_EQ(file.readLine(), "body\n") << "the empty line is consumed";
    // The line read at the end of the file is not collected.
    EXPECT_EQ(C_RJMailHeaderReader::ReadBlock(file, {}), QStringList({"From - next"}));
    // "Subject: last" was read though not returned, so nothing is left for another call.
    EXPECT_TRUE(file.atEnd());

    QBuffer again(&mbox);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The callback is a stop test. Its first call answers false (1 > 1) and the second true, so
    // one line is collected and the block so far is returned.
    int asked = 0;
    EXPECT_EQ(C_RJMailHeaderReader::ReadBlock(again, [&] { return ++asked > 1; }), QStringList({"From - Tue"}));
}

// One upper-case encoded word decodes to the bytes Python's email package gives.
TEST(MailHeaderReaderTest, EncodedWordsAsPython)
{
    // The words keep to what both decoders treat alike: upper-case "?Q?" and "?B?", and "=20" for
    // a blank, since Python turns '_' into a blank and this reader keeps it. The last word holds
    // UTF-8 bytes under a Latin-1 label, so it must come out as five characters.
    const QStringList words = {"=?ISO-8859-1?Q?caf=E9?=", "=?ISO-8859-1?Q?=C0=20la=20carte?=", "=?UTF-8?B?Y2Fmw6k=?=",
                               "=?ISO-8859-1?B?w6l0w6k=?="};
    const ProgramResult r = RunProgram(
        PythonProgram(),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("import email.header,sys\n"
                                   "for w in sys.argv[1:]:\n"
                                   "    print(email.header.decode_header(w)[0][0].hex())\n")}
            + words);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The final line break leaves an empty last element; the loop counts the words and never
    // reaches it.
    const QList<QByteArray> hex = r.out.split('\n');
    for (qsizetype i = 0; i < words.size(); ++i) {
        const S_RJMailHeaders h = ParseThunderbird({QStringLiteral("Subject: ") + words[i]});
        // Our subject is text: UTF-8 words as UTF-8, the others as Latin-1.
        const QByteArray bytes = words[i].contains("?UTF-8?") ? h.subject.toUtf8() : h.subject.toLatin1();
        EXPECT_EQ(bytes.toHex(), hex[i]) << words[i].toStdString();
    }
}

// The generated fixtures: each message's block as the manifest wrote it, and
// the texts its listing line gets under both clients' rules.
TEST(MailHeaderReaderTest, GeneratedMessages)
{
    TempEnv env;
    const QString out = env.Path("mail");
    const ProgramResult gen = RunProgram(
        PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/fixtures/mail/mailgen.py", "messages",
                          "--out", out, "--seed", "3"});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    const QJsonObject manifest = QJsonDocument::fromJson(ReadAll(out + "/manifest.json")).object();

    // Texts after Finish, in the order of the manifest. They hold for both clients; only the
    // attachment mark depends on the options.
    const struct {
        const char* name;
        const char* subject;   // Latin-1 bytes
        const char* sender;
        const char* date;
        bool mixed;
    } expected[] = {
        {"latin1_q", "caf\xe9", "jean@example.org", "03-06-2008 14:05:09", false},
        {"utf8_b", "caf\xe9", "marie@example.org", "01-01-1970 00:00:00", false},
        {"utf8_lower", "=?utf-8?b?Y2Fmw6k=?=", "unknow", "01-01-1970 00:00:00", false},
        {"folded", "caf\xe9\xe9 plain tail", "a b", "03-06-2008 00:00:00", false},
        {"bars", "a b c", "b ob@example.org", "01-01-1970 00:00:00", false},
        {"no_headers", "[no subject]", "[Unknown]", "01-01-1970 00:00:00", false},
        {"attachment", "with file", "x@example.org", "01-01-1970 00:00:00", true},
    };
    QFile mbox(manifest["mailbox"].toString());
    ASSERT_TRUE(mbox.open(QIODevice::ReadOnly));
    const QJsonArray messages = manifest["messages"].toArray();
    // The loop indexes `expected` by the manifest's position, so a message added to the generator
    // needs a row here.
    ASSERT_EQ(messages.size(), qsizetype(std::size(expected)));
    qint64 end = 0;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QJsonObject m = messages[i].toObject();
        const auto& e = expected[i];
        ASSERT_EQ(m["name"].toString(), e.name);
        // Messages lie back to back: each offset must equal the sum of the sizes before it. With
        // the check of `end` against the file size after the loop, no byte of the mailbox is left
        // unaccounted for.
        EXPECT_EQ(m["offset"].toInteger(), end);
        end += m["size"].toInteger();

        ASSERT_TRUE(mbox.seek(m["offset"].toInteger()));
        // The manifest's headers leave out the separator line, which ReadBlock returns as the
        // first line of the block.
        QStringList block = {"From - Tue Jun  3 14:05:09 2008"};
        for (const QJsonValue& line : m["headers"].toArray())
            block << line.toString();
        const QStringList read = C_RJMailHeaderReader::ReadBlock(mbox, {});
        EXPECT_EQ(read, block) << e.name;

        for (const int options : {int(C_RJMailHeaderReader::kMozillaStatus), int(C_RJMailHeaderReader::kMixedAttachment)}) {
            // Finish changes the fields in place, so each option set parses the block anew.
            S_RJMailHeaders h = C_RJMailHeaderReader(options).Parse(read);
            h.Finish();
            EXPECT_EQ(h.subject, Text(e.subject)) << e.name;
            EXPECT_EQ(h.sender, Text(e.sender)) << e.name;
            EXPECT_EQ(h.date, Text(e.date)) << e.name;
            EXPECT_EQ(h.attachment, e.mixed && options == C_RJMailHeaderReader::kMixedAttachment) << e.name;
        }
    }
    EXPECT_EQ(end, mbox.size());
    // The '>' keeps a body line that begins with "From " from being taken for the start of a
    // message in an mbox; the .eml file still carries it.
    EXPECT_TRUE(ReadAll(out + "/latin1_q.eml").contains("\n>From here\n"));
}
