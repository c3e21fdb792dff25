#include "OutlookFixture.h"

#include <QDateTime>

namespace {

using OutlookMessageListTest = OutlookTest;

const QString kInbox = QString::fromUtf8("Dossiers personnels/Bo\u00eete de r\u00e9ception");
const QString kProjets = kInbox + "/Projets";

// The list line of a manifest's message, by the list's rules.
QString ExpectedLine(const QJsonObject& m)
{
    QString subject = m["subject"].toString();
    for (const QChar c : {'|', '/', '\\'})
        subject.replace(c, ' ');
    const QString sent = QDateTime::fromString(m["sent"].toString(), "yyyy-MM-dd HH:mm:ss")
                             .toString("dd/MM/yyyy HH:mm:ss");
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(m["position"].toInt())
        .arg(sent, subject.isEmpty() ? "[no subject]" : subject,
             m["sender"].toString().isEmpty() ? "[unknown]" : m["sender"].toString())
        .arg(m["attachments"].toInt() > 0 ? 1 : 0)
        .arg(m["size"].toInt());
}

TEST_F(OutlookMessageListTest, MailItemsOnlyAtTheirPositionsAmongAllItems)
{
    const QString list = env.Path("msgs");
    WriteAll(list, "older\r\n");
    ASSERT_EQ(MessageList("/" + kInbox + "/", list), 1);
    QStringList expected;
    for (const QJsonObject& m : Entries("messages", "folderPath", kInbox))
        if (m["class"].toInt() == 43)
            expected << ExpectedLine(m);
    const QStringList lines = Lines(list);
    EXPECT_EQ(lines, expected);
    // The rules written out: the meeting request (2) and the report (4) give
    // no line; "|/\" become blanks; the empty subject and sender; a message
    // sent at midnight keeps its time.
    QStringList positions;
    for (const QString& line : lines)
        positions << line.section('|', 0, 0);
    EXPECT_EQ(positions, QStringList({"1", "3", "5", "6", "7", "8"}));
    EXPECT_TRUE(lines[0].startsWith("1|03/06/2008 14:05:09|Bonjour|alice@example.org|1|"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("3|04/06/2008 08:00:00|a b c d|bob@example.org|0|")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("5|05/06/2008 10:30:00|[no subject]|[unknown]|0|")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("6|06/06/2008 11:00:00|   |carol@example.org|")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith("7|07/06/2008 00:00:00|minuit|")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].startsWith(QString::fromUtf8("8|08/06/2008 12:00:00|Caf\u00e9 cr\u00e8me|")))
        << lines[5].toStdString();
}

TEST_F(OutlookMessageListTest, FoldersThatAreNotListedGiveAnEmptyListAndSuccess)
{
    const char* folders[] = {
        "Dossiers personnels/Nulle part", // missing
        "imap.example.org/INBOX",         // an IMAP account's
        "Projets",                        // a store named like an account
        "Dossiers personnels/Contacts",   // not a mail folder
        "Archives/Vieux",                 // below a store that is not mail
        "Dossiers personnels/Bo\xc3\xaete de r\xc3\xa9"
        "ception/Calendrier/R\xc3\xa9unions",
        "Dossiers personnels/Bo\xc3\xaete de r\xc3\xa9"
        "ception/x/y", // a '/' in a name cannot be named
        "",
    };
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        const QString list = env.Path("msgs");
        WriteAll(list, "older\r\n");
        ASSERT_EQ(MessageList(QString::fromUtf8(folder), list), 1);
        EXPECT_TRUE(QFile::exists(list));
        EXPECT_EQ(ReadAll(list), QByteArray());
    }
}

// The folder path matches the walk's prefix "\Store\A" as it stands or with
// a separator before and after it; the list and the save find the same. A
// path with one outer separator only ("/Store/A" included) finds nothing:
// the mail scan's folders are "/" + a selected folder, which ends with '/',
// and the listing's folders, which Exists prefixes with "/", end with '/' too.
TEST_F(OutlookMessageListTest, PathFormsFindTheFolderOnlyWithBothOrNoOuterSeparators)
{
    const QJsonObject projet = Entries("messages", "folderPath", kProjets).value(0);
    const std::pair<QString, bool> forms[] = {
        {kProjets, true},
        {"/" + kProjets + "/", true},
        {kProjets + "/", false},
        {"/" + kProjets, false},
        {QString(kProjets).replace('/', '\\'), true},
        {"\\" + QString(kProjets).replace('/', '\\') + "\\", true},
        {"//" + kProjets + "//", false},
    };
    int n = 0;
    for (const auto& [path, found] : forms) {
        SCOPED_TRACE(path.toStdString());
        const QString list = env.Path("msgs");
        ASSERT_EQ(MessageList(path, list), 1);
        EXPECT_EQ(Lines(list), found ? QStringList{ExpectedLine(projet)} : QStringList{});
        const QString saved = env.Path(QStringLiteral("saved%1.eml").arg(++n));
        EXPECT_EQ(Save(path, 1, saved), found ? 1 : 0);
        EXPECT_EQ(QFile::exists(saved), found);
        if (found) {
            EXPECT_EQ(ReadAll(saved), ReadAll(projet["path"].toString()));
        }
    }
}

} // namespace
