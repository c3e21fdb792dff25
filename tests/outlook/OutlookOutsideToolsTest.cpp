/*
 * Has programs outside the library judge what it writes, so that an error shared by the library
 * and its own readers cannot hide. Each test first calls the library through the fixture, where 1
 * means success, and then hands the resulting files to Python or cmp. The seeded manifest, or the
 * message file it names, is the measure in each case.
 */
#include "OutlookFixture.h"

namespace {

using OutlookOutsideToolsTest = OutlookTest;

const QString kInbox = QString::fromUtf8("Dossiers personnels/Bo\u00eete de r\u00e9ception");

// Python reads the two lists and checks them against the manifest.
TEST_F(OutlookOutsideToolsTest, PythonReadsTheListsAsTheManifestHasThem)
{
    ASSERT_EQ(FolderList(env.Path("folders")), 1);
    ASSERT_EQ(MessageList("/" + kInbox + "/", env.Path("messages")), 1);
    // The script reads raw bytes, as text mode would hide a byte-order mark or a wrong line end. A
    // folder line is cut at its first and last bar, so "3|a|b|1" gives the name "a|b". A message
    // line can be cut at each bar because bars in a subject were turned into blanks. Attachments
    // are listed as 0 or 1, hence the min.
    const ProgramResult r = RunPython(
        R"(
import datetime, json, sys
manifest = json.load(open(sys.argv[1], encoding="utf-8"))

def lines(path):
    data = open(path, "rb").read()
    assert not data.startswith(b"\xef\xbb\xbf"), "byte-order mark"
    assert data.endswith(b"\r\n"), "last line end"
    return [line.decode("utf-8") for line in data[:-2].split(b"\r\n")]

listed = [f for f in manifest["folders"] if f["listed"]]
folders = lines(sys.argv[2])
assert len(folders) == len(listed), folders
for line, f in zip(folders, listed):
    number, rest = line.split("|", 1)
    name, parent = rest.rsplit("|", 1)
    assert (int(number), name, int(parent)) == (f["number"], f["name"], f["parentNumber"]), line

mails = [m for m in manifest["messages"] if m["folderPath"] == sys.argv[4] and m["class"] == 43]
messages = lines(sys.argv[3])
assert len(messages) == len(mails), messages
for line, m in zip(messages, mails):
    position, sent, subject, sender, attachments, size = line.split("|")
    when = datetime.datetime.strptime(sent, "%d/%m/%Y %H:%M:%S")
    assert when == datetime.datetime.strptime(m["sent"], "%Y-%m-%d %H:%M:%S"), line
    assert int(position) == m["position"] and int(size) == m["size"], line
    assert subject == (m["subject"].translate(str.maketrans("|/\\", "   ")) or "[no subject]"), line
    assert sender == (m["sender"] or "[unknown]"), line
    assert attachments == str(min(m["attachments"], 1)), line
print("ok")
)",
        {env.PlatformRoot() + "outlook.json", env.Path("folders"), env.Path("messages"), kInbox});
    // A failed assert ends Python with a non-zero code and puts the offending line on the error
    // output, which is shown here.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "ok");
}

TEST_F(OutlookOutsideToolsTest, CmpFindsTheSavedMessageEqualToTheStores)
{
    const QJsonObject first = Entries("messages", "folderPath", kInbox).value(0);
    ASSERT_EQ(Save(kInbox, 1, env.Path("saved.eml")), 1);
    // cmp exits with 0 only if the files agree byte for byte; otherwise it prints the first
    // difference, which becomes the failure message.
    const ProgramResult cmp = RunProgram("cmp", {env.Path("saved.eml"), first["path"].toString()});
    EXPECT_EQ(cmp.exitCode, 0) << cmp.out.toStdString();
}

// Python's email parser reads the restored message as the fixture made it.
TEST_F(OutlookOutsideToolsTest, PythonParsesTheRestoredMessage)
{
    for (const QJsonObject& m : Entries("messages", "folderPath", kInbox)) {
        if (m["class"].toInt() != 43)
            continue;
        SCOPED_TRACE(m["subject"].toString().toStdString());
        ASSERT_EQ(Restore(m["path"].toString(), "Dossiers personnels/Restaur\xc3\xa9s"), 1);
        const QString list = env.Path("restored");
        ASSERT_EQ(MessageList("Dossiers personnels/Restaur\xc3\xa9s", list), 1);
        // The restored message is expected last in the list. The line count serves as its
        // position, which holds as long as the folder contains nothing but listed mail; another
        // kind of item there would shift the positions.
        const int position = int(Lines(list).size());
        const QString saved = env.Path(QStringLiteral("restored%1.eml").arg(position));
        ASSERT_EQ(Save("Dossiers personnels/Restaur\xc3\xa9s", position, saved), 1);
        // The default policy decodes the headers and gives From its addresses attribute, which the
        // older policy lacks. Attachments are counted in full here, unlike in the list.
        const ProgramResult r = RunPython(R"(
import email, email.policy, sys
msg = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
address = msg["From"].addresses[0].addr_spec if msg["From"] and msg["From"].addresses else ""
attachments = sum(1 for _ in msg.iter_attachments())
print("%s|%s|%d" % (msg["Subject"], address, attachments))
)",
                                          {saved});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out.trimmed()), QStringLiteral("%1|%2|%3")
                                                          .arg(m["subject"].toString(), m["sender"].toString())
                                                          .arg(m["attachments"].toInt()));
    }
}

} // namespace
