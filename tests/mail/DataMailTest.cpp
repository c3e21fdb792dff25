/*
 * Tests how a scanned mail record is kept as a line of text, turned back into an item, compared
 * with items rebuilt from a listing, described for the store and previewed. Record builds the
 * scanned side and ListedFields the listed side, so that a comparison can set one against the
 * other. Codes 5 to 9 are the accepted mail types, with 4 and 10 used as the values just outside.
 * The DataMailTest cases share a fixture that gives them an environment for their files, which the
 * text conversions at the end do without.
 */
#include "mail/DataMail.h"
#include "mail/DataMailContainer.h"
#include "mail/ListedMail.h"
#include "mail/MailText.h"

#include "base/ConfigFile.h"
#include "base/Utils.h"
#include "data/DataFile.h"
#include "data/StringFile.h"

#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The texts hold bars on purpose, since the bar separates the fields of a container line: the
// three in the folder would add three fields if written as they are. Codes up to 7 get a folder id
// and no mailbox path, codes from 8 the reverse, and only 9 has an estimated size. Identity and
// mark stay unset for the tests to fill in.
C_RJDataMailInfo Record(int code)
{
    C_RJDataMailInfo r;
    r.code = code;
    r.folder = QStringLiteral("Root|x/In||box");
    r.subject = QStringLiteral("a|b");
    r.sender = QStringLiteral("");
    r.size = QStringLiteral("1234");
    r.date = QStringLiteral("03-06-2008 14:05:09");
    r.attachment = 1;
    r.messageId = (qint64(1) << 33) + 5;   // a mailbox past 2 GiB
    r.folderId = code <= 7 ? 42 : 0;
    r.mailbox = code >= 8 ? QStringLiteral("/home/u/mail|box") : QString();
    r.estimatedSize = code == 9 ? QStringLiteral("3250") : QString();
    r.version = QStringLiteral("2");
    return r;
}

// A listing line of Part-style mail fields (13 or 14 with the version).
QStringList ListedFields(int code, const QString& folder, const QString& size, const QString& subject,
                         const QString& sender, const QString& date, const QString& attachment = "0")
{
    // Tests change these fields by position: index 11 is the flag IsCompressible answers from, and
    // index 13 the version, which ends with the line's newline. Dropping the last field gives the
    // 13-field form.
    return {"1", QString::number(code), folder, size, subject, sender, date, attachment, "ref", "a", "b", "1", "c",
            "2\n"};
}

class DataMailTest : public TempEnvTest {};

} // namespace

TEST_F(DataMailTest, ContainerRoundTripOverTheFiveCodes)
{
    auto owned = std::make_unique<StringFile>(env.Path("lines"), true, true);
    // The container takes ownership of the file, so this plain pointer is kept to look at the raw
    // lines; it must not be used once the container is gone.
    StringFile* lines = owned.get();
    C_RJDataMailContainer container(std::move(owned));
    const int codes[] = {5, 6, 7, 8, 9};
    // the identity of the file saved from and the mark last; Eudora's other files after them
    const int fieldCounts[] = {11, 11, 11, 11, 16};
    for (int k = 0; k < 5; ++k) {
        C_RJDataMailInfo record = Record(codes[k]);
        if (k == 1)
            record.subject = QStringLiteral("||%7C%");   // what the line's own escapes look like
        if (k == 2)
            record.date.clear();
        if (k >= 3) {
            // The identity has one number past 32 bits, so a narrower conversion on the way out or
            // back would show. The mark is 16 characters long and ends in k, for example
            // 0123456789ABCDE3 for code 8.
            record.identity = {quint64(2049 + k), quint64(1) << 40};
            record.mark = QStringLiteral("0123456789ABCDE%1").arg(k);
        }
        if (k == 4) {
            // One path holds both a bar and the text %7C, the other begins with a bar after its
            // slash, so a separator left unescaped or an escape undone twice would change the
            // names read back.
            record.seenFiles.Add(QStringLiteral("/att/a|b%7C.pdf"), {7, 8});
            record.seenFiles.Add(QStringLiteral("/att/|x"), {9, quint64(1) << 40});
        }
        ASSERT_TRUE(container.Add(&record));
        // Counting the bars of the raw line shows that those inside the texts were escaped; the
        // comparisons below show that reading undoes it.
        EXPECT_EQ(lines->Get(quint32(k)).split(QLatin1Char('|')).size(), fieldCounts[k]);

        auto item = container.Get(quint32(k));
        ASSERT_TRUE(item) << codes[k];
        EXPECT_EQ(item->GetType(), codes[k]);
        const C_RJDataMailInfo& back = static_cast<C_RJDataMail*>(item.get())->Info();
        EXPECT_EQ(back.code, record.code);
        EXPECT_EQ(back.folder, record.folder);
        EXPECT_EQ(back.subject, record.subject);
        EXPECT_EQ(back.sender, record.sender);
        EXPECT_EQ(back.size, record.size);
        EXPECT_EQ(back.date, record.date);
        EXPECT_EQ(back.attachment, 1);
        EXPECT_EQ(back.messageId, record.messageId);
        EXPECT_EQ(back.folderId, record.folderId);
        EXPECT_EQ(back.mailbox, record.mailbox);
        EXPECT_EQ(back.estimatedSize, record.estimatedSize);
        EXPECT_EQ(back.identity, record.identity);
        EXPECT_EQ(back.mark, record.mark);
        EXPECT_EQ(back.seenFiles.ToFields(), record.seenFiles.ToFields());
        // Record sets the version to "2", but the container line does not carry it, so it comes
        // back empty.
        EXPECT_TRUE(back.version.isEmpty());
        EXPECT_TRUE(item->IsCompressible()) << "scanned mail is text";
    }
    EXPECT_EQ(container.GetCount(), 5u);
}

TEST_F(DataMailTest, ContainerRefusesWhatIsNoMailOfTheFiveClients)
{
    C_RJDataMailContainer container;
    // These codes lie on either side of the accepted range 5 to 9. The file record below is
    // refused for its kind, not for a code, and a null pointer is refused rather than read.
    const C_RJDataMailInfo four = Record(4), ten = Record(10);
    const C_RJDataFileInfo file(env.Path("f"), "2008-01-01 00:00:00", "1", C_RJDataFileInfo::FlagFile);
    EXPECT_FALSE(container.Add(&four));
    EXPECT_FALSE(container.Add(&ten));
    EXPECT_FALSE(container.Add(&file));
    EXPECT_FALSE(container.Add(nullptr));
    EXPECT_EQ(container.GetCount(), 0u);
    EXPECT_EQ(container.Get(0), nullptr);
}

TEST_F(DataMailTest, ContainerShortOrForeignLines)
{
    auto owned = std::make_unique<StringFile>(env.Path("lines"), true, true);
    owned->Add(QStringLiteral("7|/Inbox|3|date|subject|sender|0"));          // 7 fields
    // This line has 9 fields, so it passes the length check that stops the first one and is turned
    // down for its code. Index 2 is past the end, and all three cases give a null item.
    owned->Add(QStringLiteral("4|/Inbox|3|date|subject|sender|0|1|0"));      // unknown code
    C_RJDataMailContainer container(std::move(owned));
    RecordingLogger log;
    EXPECT_EQ(container.Get(0), nullptr);
    EXPECT_EQ(log.Entries(), (std::vector<std::pair<int, QString>>{
                                 {1, "-Error-C_RJDataMailContainer::Read >> mail infos size < 8"}}));
    EXPECT_EQ(container.Get(1), nullptr);
    EXPECT_EQ(container.Get(2), nullptr);
}

TEST_F(DataMailTest, SpecialRecords)
{
    // Code 5 is turned into 6, so both codes name the same address book, #mailwab6.w$$;
    // Configuration below does the same with #mailconf6.w$$. Codes 7, 8 and 9 keep their own
    // number in the names checked here.
    const C_RJDataMailInfo windowsMail = C_RJDataMailInfo::AddressBook(5, 77, "2008-01-02 03:04:05");
    EXPECT_EQ(windowsMail.code, 6);
    // Describe accepts a null store and then just returns the name, built as 1, the code, and the
    // folder and subject joined by a slash.
    EXPECT_EQ(C_RJDataMailOutlookExpress(std::make_unique<C_RJDataMailInfo>(windowsMail)).Describe(nullptr),
              "1|6|$$Address Book/#mailwab6.w$$");
    EXPECT_EQ(windowsMail.size, "77");
    EXPECT_EQ(windowsMail.sender, ".");
    // Both kinds of special record have folder id -3; the message id tells them apart, 0 for an
    // address book and 1 for a configuration.
    EXPECT_EQ(windowsMail.folderId, -3);
    EXPECT_EQ(windowsMail.messageId, 0);
    EXPECT_EQ(windowsMail.version, "2");

    EXPECT_EQ(C_RJDataMailInfo::AddressBook(7, 1, "d").folder, "/$$Address Book");
    EXPECT_EQ(C_RJDataMailInfo::AddressBook(9, 1, "d").subject, "#mailwab9.w$$");

    const C_RJDataMailInfo conf = C_RJDataMailInfo::Configuration(8);
    EXPECT_EQ(conf.folder, "$$Configuration");
    EXPECT_EQ(conf.subject, "#mailconf8.w$$");
    EXPECT_EQ(conf.size, "0");
    EXPECT_EQ(conf.date, "1970-01-01 00:00:00");
    EXPECT_EQ(conf.messageId, 1);
    EXPECT_EQ(conf.folderId, -3);
    EXPECT_EQ(C_RJDataMailInfo::Configuration(5).subject, "#mailconf6.w$$");
}

TEST_F(DataMailTest, CompareAgainstListedItems)
{
    C_RJDataMailInfo local;
    local.code = 7;
    local.folder = "/Inbox";
    local.subject = "Hello";
    local.sender = "a@b";
    local.size = "100";
    local.date = "d1";
    C_RJDataMailOutlook outlook(std::make_unique<C_RJDataMailInfo>(local));

    // The expected value is the order of the local item relative to the listed one. A listed type
    // 7 folder gains a leading slash, so "Inbox" matches the local "/Inbox". Size "100" comes
    // before "99" because the character 1 comes before 9, where numbers would give the opposite.
    // "Hello" comes before "hello" because capitals have lower character codes.
    const struct {
        QStringList fields;
        int expected;
    } cases[] = {
        {ListedFields(7, "Inbox", "100", "Hello", "a@b", "d1"), 0},
        {ListedFields(7, "Inbox", "100", "Hello", "a@b", "d2"), -1},  // another date: new
        {ListedFields(7, "Inbox", "99", "Hello", "a@b", "d1"), -1},   // sizes compare as text
        {ListedFields(7, "Inbox", "100", "hello", "a@b", "d1"), -1},  // case counts
        {ListedFields(7, "Inbox", "100", "Hello", "a@a", "d1"), 1},
        {ListedFields(7, "Inbox/Sub", "100", "Hello", "a@b", "d1"), -1},
        {ListedFields(7, "/Inbox", "100", "Hello", "a@b", "d1"), 1},  // listed as "//Inbox"
        {ListedFields(6, "/Inbox", "100", "Hello", "a@b", "d1"), 1},  // types decide first
        {ListedFields(8, "/Inbox", "100", "Hello", "a@b", "d1"), -1},
    };
    for (const auto& c : cases) {
        auto listed = MakeListedMailItem(c.fields);
        ASSERT_TRUE(listed);
        EXPECT_EQ(outlook.Compare(listed.get()), c.expected) << c.fields.join('|').toStdString();
    }
    // The value for a null item lies outside -1, 0 and 1, so it cannot be taken for an order.
    EXPECT_EQ(outlook.Compare(nullptr), -5);

    // Types 6 and 7 order the same way from both sides, whatever the texts.
    auto six = MakeListedMailItem(ListedFields(6, "Z", "9", "z", "z", "z"));
    // Each text here sorts before its counterpart in the type 6 item, so the results below can
    // only come from the types.
    auto seven = MakeListedMailItem(ListedFields(7, "A", "0", "a", "a", "a"));
    EXPECT_EQ(six->Compare(seven.get()), -1);
    EXPECT_EQ(seven->Compare(six.get()), 1);
}

// Messages alike in every field are told apart by their marks, which their
// stored items carry in the version; an item stored without one, or one
// scanned without, is known by the other fields alone.
TEST_F(DataMailTest, MarksTellAlikeMessagesApart)
{
    // Both helpers start from the same Record(8), so every other field compared is equal and the
    // mark alone can decide.
    const auto scanned = [](const QString& mark) {
        C_RJDataMailInfo r = Record(8);
        r.mark = mark;
        return C_RJDataMailThunderbird(std::make_unique<C_RJDataMailInfo>(r));
    };
    const auto listed = [](const QString& version) {
        const C_RJDataMailInfo r = Record(8);
        QStringList fields = ListedFields(8, r.folder, r.size, r.subject, r.sender, r.date);
        // A null string and an empty one differ here: null removes the field to make a 13-field
        // line, while any other value replaces it.
        if (version.isNull())
            fields.removeLast();
        else
            fields.last() = version;
        return MakeListedMailItem(fields);
    };
    const struct {
        const char* mark;
        QString version; // null: a line of 13 fields
        int expected;
    } cases[] = {
        {"0000ABCD", "2#0000ABCD\n", 0}, {"0000ABCD", "2#0000ABCE\n", -1}, {"0000ABCE", "2#0000ABCD\n", 1},
        {"0000ABCD", "2\n", 0},          {"0000ABCD", QString(), 0},       {"", "2#0000ABCD\n", 0},
    };
    for (const auto& c : cases) {
        auto item = scanned(c.mark);
        const auto other = listed(c.version);
        ASSERT_TRUE(other);
        EXPECT_EQ(item.Compare(other.get()), c.expected) << c.mark << " " << c.version.toStdString();
        // The part after # is split off as the mark and the newline dropped, so "2#0000ABCD" with
        // its newline leaves the version "2".
        EXPECT_EQ(static_cast<C_RJDataMail*>(other.get())->Info().version, "2");
    }
    // The description carries the mark where the listing takes it back.
    C_RJConfigFile desc;
    scanned("0000ABCD").Describe(&desc);
    EXPECT_EQ(desc.Get("VERSION"), "2#0000ABCD");
    // The same store is filled a second time, so this also shows that Describe replaces the
    // earlier VERSION value.
    scanned("").Describe(&desc);
    EXPECT_EQ(desc.Get("VERSION"), "2");
}

TEST_F(DataMailTest, EudoraComparesAndCountsItsEstimatedSize)
{
    // A scanned message with outside attachments: 2000 bytes in the mailbox,
    // 3250 once converted; its description says 3250, so the listing does.
    C_RJDataMailInfo scanned = Record(9);
    scanned.folder = "Eudora/In";
    scanned.subject = "Photos";
    scanned.sender = "a@b";
    scanned.size = "2000";
    scanned.estimatedSize = "3250";
    C_RJDataMailEudora eudora(std::make_unique<C_RJDataMailInfo>(scanned));
    C_RJConfigFile desc;
    eudora.Describe(&desc);
    EXPECT_EQ(desc.Get("MSIZE"), "3250");
    EXPECT_EQ(eudora.GetSize(), 3250);

    auto listed = MakeListedMailItem(ListedFields(9, "Eudora/In", desc.Get("MSIZE"), "Photos", "a@b", scanned.date));
    EXPECT_EQ(eudora.Compare(listed.get()), 0);
    EXPECT_EQ(listed->GetSize(), 3250) << "a listed Eudora item counts its listed size";

    // Without an estimate the Eudora item falls back to its size in the mailbox, 2000. With code 8
    // the estimate is there again but ignored, so the Thunderbird item counts 2000 as well.
    scanned.estimatedSize.clear();
    EXPECT_EQ(C_RJDataMailEudora(std::make_unique<C_RJDataMailInfo>(scanned)).GetSize(), 2000);
    scanned.code = 8;
    scanned.estimatedSize = "3250";
    EXPECT_EQ(C_RJDataMailThunderbird(std::make_unique<C_RJDataMailInfo>(scanned)).GetSize(), 2000);
}

TEST_F(DataMailTest, DescriptionFileAsWritten)
{
    C_RJDataMailInfo r;
    r.code = 7;
    r.folder = "/Inbox";
    r.subject = "Hello";
    r.sender = "a@b";
    r.size = "100";
    r.date = "d1";
    r.attachment = 1;
    C_RJDataMailOutlook item(std::make_unique<C_RJDataMailInfo>(r));
    const QString path = env.Path("item.desc");
    C_RJConfigFile store(path);
    // The returned name keeps the folder's leading slash, while the MBOX value below is written
    // without it.
    EXPECT_EQ(item.Describe(&store), "1|7|/Inbox/Hello");
    ASSERT_TRUE(store.Save(false));

    // The key is MPJ and the value written is "=1", hence the two equal signs. Loading splits at
    // the first one, so the second stays in the value that Get returns.
    EXPECT_EQ(RunProgram("grep", {"-x", "MPJ==1", path}).exitCode, 0);
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    ASSERT_GE(lines.size(), 10);
    // The lines are compared by position, so the order in which Describe sets the keys is part of
    // the format checked here.
    EXPECT_EQ(lines.mid(0, 10), (QList<QByteArray>{"VERSION=2", "AOBJ=1", "ASUB=7", "MSUJ=Hello", "MNOM=a@b",
                                                   "MBOX=Inbox", "MDAT=d1", "MSIZE=100", "MXID=0", "MPJ==1"}));
    // Read back, the store gives the attachment flag as the line wrote it.
    C_RJConfigFile again(path);
    ASSERT_TRUE(again.Load(false));
    EXPECT_EQ(again.Get("MPJ"), "=1");
    EXPECT_EQ(item.GetName(), "Hello");
    EXPECT_FALSE(item.IsChanged());
}

TEST_F(DataMailTest, ListedLinesBecomeItems)
{
    QStringList fields = ListedFields(8, "Local Folders/Inbox/", "55", "s", "f", "d", "-1");
    fields[11] = "1";
    fields[13] = "7\n";
    auto item = MakeListedMailItem(fields);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetType(), 8);
    const C_RJDataMailInfo& info = static_cast<C_RJDataMail*>(item.get())->Info();
    // The listed flag was "-1", so an attachment value other than 0 or 1 is brought to 1.
    EXPECT_EQ(info.attachment, 1);
    EXPECT_EQ(info.version, "7");
    EXPECT_TRUE(item->IsCompressible());
    EXPECT_EQ(item->GetSize(), 55);

    fields.removeLast();   // 13 fields: version 2
    fields[11] = "0";
    item = MakeListedMailItem(fields);
    EXPECT_EQ(static_cast<C_RJDataMail*>(item.get())->Info().version, "2");
    EXPECT_FALSE(item->IsCompressible());

    // This leaves 12 fields, one below the shortest form accepted, so no item is made. The two
    // calls after it have full lines and fail on their codes, 4 and 10.
    fields.removeLast();
    EXPECT_EQ(MakeListedMailItem(fields), nullptr);
    EXPECT_EQ(MakeListedMailItem(ListedFields(4, "f", "1", "s", "f", "d")), nullptr);
    EXPECT_EQ(MakeListedMailItem(ListedFields(10, "f", "1", "s", "f", "d")), nullptr);
}

TEST_F(DataMailTest, StoreOperationsFindNothingYet)
{
    C_RJDataMailThunderbird item(std::make_unique<C_RJDataMailInfo>(Record(8)));
    EXPECT_FALSE(item.Save(env.Path("package")));
    EXPECT_FALSE(item.Exists(QString()));
    // Qt treats a null and an empty string as equal, so this accepts either as the sign that
    // nothing was restored.
    EXPECT_EQ(item.Restore(env.Path("package"), QString(), false), QString());
    EXPECT_FALSE(QFile::exists(env.Path("package")));
}

TEST_F(DataMailTest, PreviewCopiesIntoAnAbsoluteFolder)
{
    const QString downloaded = env.Path("download.eml");
    WriteAll(downloaded, "Subject: new\r\n\r\nbody\r\n");
    const QString folder = env.Path("view/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // An older preview is already in place, so the first call must replace it: the copy has to
    // match the download afterwards.
    WriteAll(folder + "preview.eml", "older message");

    EXPECT_EQ(C_RJDataMail::Preview(downloaded, folder), folder + "preview.eml");
    EXPECT_EQ(ReadAll(folder + "preview.eml"), ReadAll(downloaded));
    // The folder is given without its final slash and must lead to the same path.
    EXPECT_EQ(C_RJDataMail::Preview(downloaded, env.Path("view")), folder + "preview.eml");
    EXPECT_EQ(C_RJDataMail::Preview(env.Path("missing.eml"), folder), QString());

    RecordingLogger log;
    // Relative paths start from the current directory, which belongs to the whole process. Moving
    // it to the test's root means that a bare preview.eml, written for the empty folder name,
    // would land where the loop looks for it.
    QDir::setCurrent(env.Root());
    for (const QString& bad : {QStringLiteral("$$Address Book"), QString(), env.Path("absent/")}) {
        EXPECT_EQ(C_RJDataMail::Preview(downloaded, bad), QString()) << bad.toStdString();
        EXPECT_FALSE(QFile::exists(env.Root() + bad + "preview.eml"));
    }
    EXPECT_TRUE(log.Has("-Error-C_RJDataMail::Preview() > Dossier de destination invalide : $$Address Book"));
}

TEST(MailTextTest, RecordTextsSurviveTheListing)
{
    // The bar, each control character and the delete character become one space apiece, so a
    // carriage return with its newline gives two. A backslash stays in a subject but becomes a
    // slash in a sender. Empty text becomes a single space, and 1500 characters are cut to 1000.
    // The literal is broken before its last "e" because that letter would otherwise be read as
    // part of the hexadecimal escape.
    const struct {
        QString text, subject, sender;
    } cases[] = {
        {"Hello, world", "Hello, world", "Hello, world"},
        {QString::fromUtf8("caf\xc3\xa9 \xe4\xb8\xad"), QString::fromUtf8("caf\xc3\xa9 \xe4\xb8\xad"),
         QString::fromUtf8("caf\xc3\xa9 \xe4\xb8\xad")},
        {"a|b\r\nc\td\x7f" "e", "a b  c d e", "a b  c d e"},
        {"dom\\user", "dom\\user", "dom/user"},
        {"", " ", " "},
        {QString(1500, 'x'), QString(1000, 'x'), QString(1000, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MailSubjectText(c.text), c.subject) << c.text.toStdString();
        EXPECT_EQ(MailSenderText(c.text), c.sender) << c.text.toStdString();
    }
}
