/*
 * Checks how a Thunderbird profile becomes a list of mail folders and how a folder path is
 * resolved to a mailbox file. Most tests generate a profile on disk, let C_RJThunderbird write the
 * list "tfl" with its ".idx" index, and read both back through Python, independently of the
 * program's own reader. Others feed profiles.ini and prefs.js text straight to the parsing
 * functions. The written list is shared state: it outlives the object that made it and is reused
 * for sixty seconds, so the order in which a test changes the disk, moves the fake clock and asks
 * again decides what it sees.
 */
#include "mail/Thunderbird.h"
#include "mail/ThunderbirdNames.h"
#include "mail/ThunderbirdProfile.h"

#include "ThunderbirdFixture.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "support/FakeClock.h"
#include "support/RecordingSink.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// One line of the list: "id|name|parent|path". A parent of 0 marks an account, whose path is its
// directory; any other parent is the id of the line the folder hangs under.
struct ListLine {
    qint64 id;
    QString name;
    qint64 parent;
    QString path;
};

// The lines of a folder list, read back by Python's struct (the '<IH'
// records, then the count) so that the file format is checked too.
std::vector<ListLine> ReadListWithPython(const QString& path)
{
    // Each index record is six bytes, a 32-bit offset and a 16-bit length, and the 32-bit count
    // closes the file: seven lines give 6 * 7 + 4 = 46 bytes. A wrong length stops the script,
    // which shows as a non-zero exit code. The raw string leaves the '\n' for Python to read.
    const char* script = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read(); idx = open(sys.argv[1] + '.idx', 'rb').read()
count = struct.unpack('<I', idx[-4:])[0]
assert len(idx) == 6 * count + 4, 'index length'
for i in range(count):
    off, ln = struct.unpack('<IH', idx[6 * i:6 * i + 6])
    sys.stdout.buffer.write(data[off:off + ln] + b'\n')
)";
    const ProgramResult run = RunProgram(PythonProgram(), {"-c", script, path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    std::vector<ListLine> lines;
    for (const QString& line : QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts)) {
        // A '|' inside a name is written escaped, so a plain split would give too many fields.
        // value() below returns an empty string for a missing field, so a malformed line fails the
        // size check without reading out of range.
        const QStringList f = SplitEscaped(line, '|');
        EXPECT_EQ(f.size(), 4) << line.toStdString();
        lines.push_back({f.value(0).toLongLong(), f.value(1), f.value(2).toLongLong(), f.value(3)});
    }
    return lines;
}

// Adds the list file to the Thunderbird fixture. SetUp() makes no profile, so a test calls
// Generate() before BuildList().
class ThunderbirdFolders : public ThunderbirdTest {
protected:
    QString Tfl() const { return GetTmpPath() + "tfl"; }
    std::vector<ListLine> BuildList()
    {
        // A new C_RJThunderbird for each call: any reuse of the list must therefore come from what
        // is kept outside the object. The check is an EXPECT because an ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(C_RJThunderbird().GetFolderList(Tfl()));
        return ReadListWithPython(Tfl());
    }
};

} // namespace

TEST_F(ThunderbirdFolders, ListHoldsLocalThenPopAccountsWithTheirFolders)
{
    Generate();
    const std::vector<ListLine> lines = BuildList();

    // Ids follow the write order; every folder comes after its parent.
    QMap<QString, ListLine> byPath;   // "<parent name>/<name>" for folders
    // Filled while walking the lines, so a parent that is not yet in it was written after its
    // child or not at all.
    QMap<qint64, QString> nameOf;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ListLine& l = lines[i];
        EXPECT_EQ(l.id, qint64(i) + 1);
        if (l.parent != 0) {
            ASSERT_TRUE(nameOf.contains(l.parent)) << l.name.toStdString();
        }
        nameOf[l.id] = l.name;
        // The key holds the direct parent's name, not the whole path: Archives is
        // "Inbox/Archives", and an account, having no parent, is "/Local Folders".
        byPath[(l.parent ? nameOf[l.parent] : QString()) + "/" + l.name] = l;
    }
    // The local account with its four folders, then the POP3 account with its Inbox: 5 + 2.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].name, "Local Folders");
    EXPECT_EQ(lines[0].path, Local());
    const QStringList localFolders = {"Local Folders/Inbox", "Local Folders/Sent", "Local Folders/Trash",
                                      "Inbox/Archives"};
    // Presence is asserted first because operator[] on a QMap adds an empty entry for a missing
    // key.
    for (const QString& key : localFolders)
        ASSERT_TRUE(byPath.contains(key)) << key.toStdString();
    EXPECT_EQ(byPath["Inbox/Archives"].path, Local() + "Inbox.sbd/Archives");
    EXPECT_EQ(byPath["Local Folders/Sent"].path, Local() + "Sent");
    // The POP3 account takes the id after the last local folder; the IMAP
    // account is not read; the account whose name line holds five quotes has
    // no name, which no folder path could name: it is left out.
    EXPECT_EQ(lines[5].id, 6);
    EXPECT_EQ(lines[5].name, "pop.example.org");
    EXPECT_EQ(lines[5].parent, 0);
    EXPECT_EQ(lines[5].path, Pop());
    EXPECT_TRUE(byPath.contains("pop.example.org/Inbox"));
    // Old and Child lie in an ".sbd" folder with no mailbox beside it, so the walk must not enter
    // it.
    for (const ListLine& l : lines)
        EXPECT_FALSE(l.path.contains("imap") || l.name == "Old" || l.name == "Child" || l.name.contains(".msf"));

    // The walk gave every mailbox its ".sbd" folder, not Inbox.msf, and left
    // Old.sbd (no Old mailbox) alone.
    EXPECT_TRUE(QFileInfo(Local() + "Sent.sbd").isDir());
    EXPECT_TRUE(QFileInfo(Local() + "Trash.sbd").isDir());
    EXPECT_TRUE(QFileInfo(Local() + "Inbox.sbd/Archives.sbd").isDir());
    EXPECT_FALSE(QFileInfo::exists(Local() + "Inbox.msf.sbd"));
    EXPECT_FALSE(QFileInfo::exists(Local() + "Old.sbd/Child.sbd"));
    // No half-written list stays behind under the temporary name.
    EXPECT_FALSE(QFileInfo::exists(Tfl() + ".new"));
}

TEST(ThunderbirdNames, EveryFileIsAFolderButThunderbirdsOwn)
{
    // Near misses of the names refused below: a known ending in the middle of a name, "msf"
    // without a dot, or a ".dat", ".json" or ".tmp" file that is not one of Thunderbird's own.
    // Refusing one of these would lose a user's folder from the list.
    for (const char* name :
         {"Factures.2024", "Projet v2.1",   "example.org",    "Inbox",         "Archives 2024", "M. Dupont",
          "msf",           "Notes.sbd.old", "Voyages.json",   "Site.html",     "Notes.log",     "Archive.dat",
          "session.json",  "mail.htm",      "Carnet.js",      "Liens.rdf",     "Base.sqlite",   "Brouillon.tmp",
          "nstmp",         "A#b",           "filters.js.old", "my feeds.json", "Inbox.msf.txt"})
        EXPECT_TRUE(IsMailFolderFile(name)) << name;
    // Endings such as ".msf" are refused on any name and in any case, while ".dat", ".json", ".js"
    // or ".html" are refused only for particular names. A ".tmp" is refused when what stands
    // before it is such a name, as in "feeds.json.tmp". A leading dot, '#' marks around the name,
    // a trailing '~' and the empty name are refused too.
    for (const char* name : {"Inbox.msf",
                             "Factures.2024.msf",
                             "INBOX.MSF",
                             "Inbox.snm",
                             "Inbox.toc",
                             "Inbox.mozmsgs",
                             "Stray.sbd",
                             "msgFilterRules.dat",
                             "rules.dat",
                             "rulesbackup.dat",
                             "popstate.dat",
                             "sort.dat",
                             "filterlog.html",
                             "junklog.html",
                             "mailfilt.log",
                             "MailFilt.Log",
                             "filters.js",
                             "feeds.json",
                             "feeditems.json",
                             "feeds.rdf",
                             "feeditems.rdf",
                             "feeds.json.tmp",
                             "FeedItems.json.TMP",
                             "msgFilterRules.dat.tmp",
                             "feeditems_error.json",
                             "feeditems_error",
                             ".hidden",
                             "#Inbox#",
                             "Inbox~",
                             ""})
        EXPECT_FALSE(IsMailFolderFile(name)) << name;
}

TEST_F(ThunderbirdFolders, DottedFoldersAreListedAndThunderbirdsOwnFilesAreNot)
{
    Generate({"--dotted"});
    const std::vector<ListLine> lines = BuildList();
    QMap<QString, ListLine> byPath; // "<parent name>/<name>"
    QMap<qint64, QString> nameOf;
    for (const ListLine& l : lines) {
        nameOf[l.id] = l.name;
        byPath[(l.parent ? nameOf[l.parent] : QString()) + "/" + l.name] = l;
    }
    for (const char* name : {"Factures.2024", "Projet v2.1", "Voyages.json", "Site.html", "Notes.log"})
        EXPECT_EQ(byPath[QString("Local Folders/") + name].path, Local() + name) << name;
    // The parent's ".sbd" is added after the whole name: "Projet v2.1" leads to "Projet v2.1.sbd",
    // with its own dot left alone.
    EXPECT_EQ(byPath["Projet v2.1/Notes"].path, Local() + "Projet v2.1.sbd/Notes");
    ASSERT_EQ(lines.size(), 13u); // the 7 of the plain profile and these 6
    // Like every mailbox, the dotted ones got their ".sbd"; the files beside
    // them that are not listed are exactly Thunderbird's own, and got none.
    EXPECT_TRUE(QFileInfo(Local() + "Factures.2024.sbd").isDir());
    EXPECT_TRUE(QFileInfo(Local() + "Voyages.json.sbd").isDir());
    EXPECT_TRUE(QFileInfo(Local() + "Projet v2.1.sbd/Notes.sbd").isDir());
    // What lies on disk less what was listed. Hidden files are asked for explicitly, or ".hidden"
    // would be missing from the comparison.
    QStringList own;
    for (const QString& name : QDir(Local()).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!byPath.contains("Local Folders/" + name))
            own << name;
    }
    // Sorts by character code, whatever order the directory listing used: '#' and '.' come before
    // capitals, and capitals before small letters.
    own.sort();
    EXPECT_EQ(own, QStringList({"#Inbox#", ".hidden", "Factures.2024.msf", "Inbox.msf", "Inbox~",
                                "Projet v2.1.msf", "Voyages.json.msf", "feeditems_error.json", "feeds.json",
                                "feeds.json.tmp", "filterlog.html", "filters.js", "junklog.html", "mailfilt.log",
                                "msgFilterRules.dat", "popstate.dat"}));
    for (const QString& name : own)
        EXPECT_FALSE(QFileInfo::exists(Local() + name + ".sbd")) << name.toStdString();

    // A folder path that names the dotted folder resolves to its mailbox.
    QString path = "Local Folders/Factures.2024";
    EXPECT_EQ(C_RJThunderbird().GetMboxFile(path, false), Local() + "Factures.2024");
    path = "Local Folders/Projet v2.1/Notes/";
    EXPECT_EQ(C_RJThunderbird().GetMboxFile(path, false), Local() + "Projet v2.1.sbd/Notes");
}

TEST_F(ThunderbirdFolders, NamesTheListCannotCarryAreLeftOutWithAllBelowThem)
{
    Generate();
    // A '|' inside a name is carried; one in front would read as an escaped
    // '|' and give "Inbox" another folder's mailbox; a line break cannot
    // stand in a selection line.
    for (const char* name : {"|Inbox", "|Inbox.sbd/Sub", "a\nb", "a\nb.sbd/Inbox", "Re: a|b"}) {
        // Makes the ".sbd" folder for the two nested names; for the others it is the local folder
        // itself, which is already there.
        QDir().mkpath(QFileInfo(Local() + name).path());
        WriteAll(Local() + name, "From - Tue Jun 03 14:05:09 2008\nSubject: elsewhere\n\nx\n");
    }
    RecordingLogger log;
    const std::vector<ListLine> lines = BuildList();
    QStringList names;
    for (const ListLine& l : lines) {
        // An account's name need not be the last part of its directory, so lines with parent 0 are
        // left out of this check.
        names << l.name;
        // Each folder line names the mailbox it points to, under an id of its own.
        EXPECT_TRUE(l.parent == 0 || l.path.endsWith("/" + l.name)) << l.path.toStdString();
        // An id that cannot be read as a number comes back as 0, which is what a line cut in two
        // by a line break would give.
        EXPECT_GT(l.id, 0) << l.name.toStdString();
    }
    EXPECT_EQ(names.count("Inbox"), 2) << "the local and the POP3 account's";
    EXPECT_TRUE(names.contains("Re: a|b"));
    EXPECT_FALSE(names.contains("Sub"));
    // The seven lines of the plain profile and "Re: a|b"; the other four names add nothing.
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_TRUE(
        log.Has("-Error-C_RJThunderbird::GetFolderList() > Dossier non pris en charge : " + Local() + "|Inbox"));
    // The line break is shown as '?' so that the message stays on one line of the log.
    EXPECT_TRUE(
        log.Has("-Error-C_RJThunderbird::GetFolderList() > Dossier non pris en charge : " + Local() + "a?b"));

    // Must give the real Inbox although "|Inbox" lies beside it.
    QString path = "Local Folders/Inbox/";
    EXPECT_EQ(C_RJThunderbird().GetMboxFile(path, false), Local() + "Inbox");
    path = "Local Folders/Re: a|b/";
    EXPECT_EQ(C_RJThunderbird().GetMboxFile(path, false), Local() + "Re: a|b");
    // A path has to begin with an account. A folder name alone finds nothing, even though two
    // accounts have an Inbox.
    path = "Inbox/";
    EXPECT_EQ(C_RJThunderbird().GetMboxFile(path, false), "");
}

TEST_F(ThunderbirdFolders, ListIsReusedForSixtySecondsOfVirtualTime)
{
    // In place before the first list is built, so that the list's age is counted in virtual time.
    FakeClock clock;
    Generate();
    auto hasFolder = [&](const QString& name) {
        for (const ListLine& l : BuildList()) {
            if (l.name == name)
                return true;
        }
        return false;
    };
    // This first call builds the list; the folder written just after it can appear only in a newer
    // one.
    EXPECT_FALSE(hasFolder("Later"));
    WriteAll(Local() + "Later", "");
    clock.Advance(59 * 1000);
    EXPECT_FALSE(hasFolder("Later"));   // not rebuilt
    // 61 seconds after the first build but only 2 after the last use: reading the list does not
    // extend its life.
    clock.Advance(2 * 1000);
    EXPECT_TRUE(hasFolder("Later"));
    // A list removed in between is built again at once.
    WriteAll(Local() + "Latest", "");
    // Without its index the list cannot be reused, although it was rebuilt a moment ago and the
    // clock has not moved.
    QFile::remove(Tfl() + ".idx");
    EXPECT_TRUE(hasFolder("Latest"));
}

// A folder made, or renamed, while the list is reused is still resolved:
// the list is built again for a path it does not lead to.
TEST_F(ThunderbirdFolders, AFolderTheReusedListLacksIsLookedForInANewList)
{
    FakeClock clock;
    Generate();
    // Puts a list in place that knows Sent but neither Made nor Envoyes.
    BuildList();
    WriteAll(Local() + "Made", "");
    ASSERT_TRUE(QFile::rename(Local() + "Sent", Local() + "Envoyes"));
    // Well within the sixty seconds, so age alone would not cause a new list.
    clock.Advance(10 * 1000);
    // The cases run in order on one shared list. Made forces the rebuild, and the new list already
    // holds Envoyes and no longer Sent. Sent must then give an empty path, not the place where its
    // mailbox used to be.
    const struct {
        const char* path;
        QString mailbox;
    } cases[] = {
        {"Local Folders/Made", Local() + "Made"},
        {"Local Folders/Envoyes", Local() + "Envoyes"},
        {"Local Folders/Sent", ""},
    };
    for (const auto& c : cases) {
        QString path = c.path;
        EXPECT_EQ(C_RJThunderbird().GetMboxFile(path, false), c.mailbox) << c.path;
    }
}

// The kept list is never the list of another profile, nor of a prefs.js
// that changed since: within the sixty seconds, a switch of profile, a moved
// profile and a rewritten prefs.js each give a list built again.
TEST_F(ThunderbirdFolders, TheKeptListIsBuiltAgainWhenItsProfileFilesChange)
{
    FakeClock clock;
    Generate();
    BuildList();
    const QString other = TbFolder() + "Profiles/other.default/";
    // "-a" keeps the time stamps, so the two prefs.js files differ in neither content nor date.
    // Only the profile's place tells them apart.
    ASSERT_EQ(RunProgram("cp", {"-a", Profile(), other}).exitCode, 0);
    // A folder that exists in this profile alone, to show whose list answers.
    WriteAll(other + "Mail/Local Folders/Switched", "");
    auto mailbox = [](const char* path) {
        QString folder = path;
        return C_RJThunderbird().GetMboxFile(folder, false);
    };
    WriteAll(TbFolder() + "profiles.ini", "[Profile0]\nIsRelative=1\nPath=Profiles/other.default\n");
    EXPECT_EQ(mailbox("Local Folders/Inbox"), other + "Mail/Local Folders/Inbox");
    EXPECT_EQ(mailbox("Local Folders/Switched"), other + "Mail/Local Folders/Switched");

    // The first profile moved: its stale absolute directories are passed over.
    const QString moved = TbFolder() + "Profiles/moved.default/";
    // From here on Profile() and Local() still give the old place, because they come from the
    // manifest, so the expected paths are built from "moved".
    ASSERT_TRUE(QDir().rename(Profile(), moved));
    WriteAll(TbFolder() + "profiles.ini", "[Profile0]\nIsRelative=1\nPath=Profiles/moved.default\n");
    EXPECT_EQ(mailbox("Local Folders/Inbox"), moved + "Mail/Local Folders/Inbox");
    // Were the second profile's list still in use, this would find its mailbox.
    EXPECT_EQ(mailbox("Local Folders/Switched"), "");

    // prefs.js renames the local folders' account.
    WriteAll(moved + "prefs.js", ReadAll(moved + "prefs.js").replace("\"Local Folders\");", "\"Dossiers\");"));
    // Starts as true so that the check for false proves the call has set it.
    bool reused = true;
    ASSERT_TRUE(C_RJThunderbird().GetFolderList(Tfl(), reused));
    EXPECT_FALSE(reused);
    EXPECT_EQ(mailbox("Dossiers/Inbox"), moved + "Mail/Local Folders/Inbox");
    // Nothing has changed since the last build, so this call must take the kept list; it shows
    // that the rebuild above came from the new prefs.js and does not happen on each call.
    ASSERT_TRUE(C_RJThunderbird().GetFolderList(Tfl(), reused));
    EXPECT_TRUE(reused);
}

TEST_F(ThunderbirdFolders, ProfileFilesFollowProfilesIni)
{
    Generate();
    // One object is used throughout while profiles.ini changes under it: each answer must come
    // from the file as it is now, not from what was read before.
    C_RJThunderbird tb;
    EXPECT_EQ(tb.GetPrefsFile(), TbFolder() + "Profiles/abc.default/prefs.js");
    EXPECT_EQ(tb.GetAddressBookFile(), TbFolder() + "Profiles/abc.default/abook.mab");

    // IsRelative=0: Path alone (here elsewhere than the Thunderbird folder).
    const QString elsewhere = env.Path("elsewhere/");
    QDir().mkpath(elsewhere);
    WriteAll(elsewhere + "prefs.js", "");
    WriteAll(TbFolder() + "profiles.ini", ("[Profile0]\nIsRelative=0\nPath=" + elsewhere + "\n").toUtf8());
    EXPECT_EQ(tb.GetPrefsFile(), elsewhere + "prefs.js");
    EXPECT_EQ(tb.GetAddressBookFile(), elsewhere + "abook.mab");

    // A relative Path that is not marked relative names no folder; neither
    // does a missing profiles.ini; a missing prefs.js gives "" but abook.mab
    // is still named.
    WriteAll(TbFolder() + "profiles.ini", "[Profile0]\nIsRelative=0\nPath=Profiles/abc.default\n");
    // The directory exists under the Thunderbird folder, yet the relative path is not tried there
    // when IsRelative is 0.
    EXPECT_EQ(tb.GetPrefsFile(), "");
    EXPECT_EQ(tb.GetAddressBookFile(), "");
    // The profile folder stays and only prefs.js goes: the prefs file is looked up on disk, while
    // the address book's name is just composed.
    QFile::remove(elsewhere + "prefs.js");
    WriteAll(TbFolder() + "profiles.ini", ("[Profile0]\nIsRelative=0\nPath=" + elsewhere + "\n").toUtf8());
    EXPECT_EQ(tb.GetPrefsFile(), "");
    EXPECT_EQ(tb.GetAddressBookFile(), elsewhere + "abook.mab");
    QFile::remove(TbFolder() + "profiles.ini");
    // Created last so that it hears only the calls below. No profiles.ini means no Thunderbird,
    // which is not an error and logs nothing.
    RecordingLogger log;
    EXPECT_EQ(tb.GetPrefsFile(), "");
    EXPECT_EQ(tb.GetAddressBookFile(), "");
    EXPECT_FALSE(tb.GetFolderList(GetTmpPath() + "tfl"));
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST(ThunderbirdProfileText, ProfilesIniGivesProfile0Only)
{
    // Section and key names match in any case, blanks around '=' and the CR are dropped, and ','
    // and "%20" in a path stay as written. Any IsRelative value such as "yes" counts as not
    // relative. A Path outside the Profile0 section is ignored.
    const struct {
        const char* text;
        bool found;
        const char* path;
        bool relative;
    } cases[] = {
        {"[Profile1]\nPath=other\nIsRelative=1\n[Profile0]\nIsRelative=1\nPath=Profiles/a,b%20c\n", true,
         "Profiles/a,b%20c", true},
        {"[profile0]\r\npath = /abs/p \r\nisrelative=0\r\n", true, "/abs/p", false},
        {"[Profile0]\nIsRelative=yes\nPath=x\n", true, "x", false},
        {"Path=x\n[Profile1]\nPath=y\n", false, "", false},
        {"", false, "", false},
    };
    for (const auto& c : cases) {
        QString path;
        // Starts as true so that the cases expecting false, those with no profile included, show
        // that the function sets it.
        bool relative = true;
        EXPECT_EQ(ReadProfileIni(c.text, path, relative), c.found) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
        EXPECT_EQ(relative, c.relative) << c.text;
    }
}

TEST(ThunderbirdProfileText, PrefsGiveLocalAndPop3AccountsInTypeLineOrder)
{
    // server3 comes first because its type line does, though its other lines stand further down;
    // server1's directory and name are taken although they precede its type. Of the two
    // directories of server3 the first holds, and "server30" must not be taken for "server3". The
    // imap account is left out, and so is server4, whose one line is indented.
    const QByteArray prefs =
        "user_pref(\"mail.server.server3.type\", \"pop3\");\n"
        "user_pref(\"mail.server.server1.directory\", \"C:\\\\Mail\\\\Local Folders\");\r\n"
        "user_pref(\"mail.server.server1.name\", \"Local Folders\");\n"
        "user_pref(\"mail.server.server1.type\", \"none\");\n"
        "user_pref(\"mail.server.server2.type\", \"imap\");\n"
        "user_pref(\"mail.server.server2.name\", \"imap\");\n"
        "user_pref(\"mail.server.server3.name\", \"say \\\"hi\");\n"
        "user_pref(\"mail.server.server3.directory\", \"/m/pop\");\n"
        "user_pref(\"mail.server.server3.directory\", \"/m/second\");\n"
        "user_pref(\"mail.server.server30.name\", \"not mine\");\n"
        "  user_pref(\"mail.server.server4.type\", \"pop3\");\n";
    const QList<S_RJThunderbirdAccount> accounts = ReadPrefsAccounts(prefs);
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].key, "mail.server.server3");
    EXPECT_FALSE(accounts[0].local);
    EXPECT_EQ(accounts[0].name, "");   // five quotes: no name
    EXPECT_EQ(accounts[0].directory, "/m/pop/");
    EXPECT_EQ(accounts[1].key, "mail.server.server1");
    EXPECT_TRUE(accounts[1].local);
    EXPECT_EQ(accounts[1].name, "Local Folders");
    // Each backslash is doubled once for prefs.js and again for C++, so four in the source are one
    // in the path. It then becomes '/', and a closing '/' is added.
    EXPECT_EQ(accounts[1].directory, "C:/Mail/Local Folders/");
}

// "directory-rel" under the profile ("[ProfD]") comes before "directory";
// any other form of it, or no profile to put it under, leaves "directory".
TEST(ThunderbirdProfileText, RelativeDirectoryUnderTheProfileComesFirst)
{
    // The second case has the backslash form of the relative directory, which ends up the same as
    // the first. A null "relative" writes no such line at all.
    const struct {
        const char* relative;
        const char* profile;
        const char* directory;
    } cases[] = {
        {"[ProfD]Mail/Local Folders", "/p/new/", "/p/new/Mail/Local Folders/"},
        {"[ProfD]Mail\\\\Local Folders", "/p/new/", "/p/new/Mail/Local Folders/"},
        {"[ProfD]Mail/Local Folders", "", "/p/old/Mail/Local Folders/"},
        {"[ProfLD]Mail/Local Folders", "/p/new/", "/p/old/Mail/Local Folders/"},
        {nullptr, "/p/new/", "/p/old/Mail/Local Folders/"},
    };
    for (const auto& c : cases) {
        QByteArray prefs = "user_pref(\"mail.server.server1.type\", \"none\");\n"
                           "user_pref(\"mail.server.server1.directory\", \"/p/old/Mail/Local Folders\");\n";
        // Appended after the plain directory line, so the relative one wins by its kind and not by
        // standing first.
        if (c.relative)
            prefs += QByteArray("user_pref(\"mail.server.server1.directory-rel\", \"") + c.relative + "\");\n";
        const QList<S_RJThunderbirdAccount> accounts = ReadPrefsAccounts(prefs, c.profile);
        ASSERT_EQ(accounts.size(), 1);
        EXPECT_EQ(accounts[0].directory, c.directory) << (c.relative ? c.relative : "none") << " " << c.profile;
    }
}

TEST_F(ThunderbirdFolders, MailboxOfFolderPath)
{
    Generate();
    WriteAll(Local() + "Re: a|b", "");   // ':' and '|' in a folder name
    // Backslashes become '/' and a closing '/' is added to the path even when no mailbox is found
    // or the path is refused. With "create", missing folders are made under the account named
    // first; if the first part names no account, as in "Other/Inbox", the whole path is made under
    // the local folders. An account alone has no mailbox, and empty, "." and ".." parts are
    // refused.
    const struct {
        const char* path;
        bool create;
        const char* normalised;
        QString mailbox;   // relative to the local folders unless absolute
    } cases[] = {
        {"Local Folders\\Inbox", false, "Local Folders/Inbox/", "Inbox"},
        {"Local Folders/Inbox/Archives/", false, "Local Folders/Inbox/Archives/", "Inbox.sbd/Archives"},
        {"Local Folders/Re: a|b", false, "Local Folders/Re: a|b/", "Re: a|b"},
        {"pop.example.org/Inbox", false, "pop.example.org/Inbox/", Pop() + "Inbox"},
        {"Local Folders/Old/Child", false, "Local Folders/Old/Child/", ""},
        {"Local Folders/Missing", false, "Local Folders/Missing/", ""},
        {"Local Folders", true, "Local Folders/", ""},
        {"Local Folders/Restored/Sub", true, "Local Folders/Restored/Sub/", "Restored.sbd/Sub"},
        {"Other/Inbox", true, "Other/Inbox/", "Other.sbd/Inbox"},
        {"pop.example.org/Saved", true, "pop.example.org/Saved/", Pop() + "Saved"},
        {"Local Folders/a//b", true, "Local Folders/a//b/", ""},
        {"Local Folders/x/../y", true, "Local Folders/x/../y/", ""},
        {"Local Folders/./y", true, "Local Folders/./y/", ""},
    };
    for (const auto& c : cases) {
        QString path = c.path;
        const QString mailbox = C_RJThunderbird().GetMboxFile(path, c.create);
        // An empty result must stay empty: putting the local folder in front would turn "not
        // found" into a real path.
        const QString expected = c.mailbox.isEmpty() || c.mailbox.startsWith('/') ? c.mailbox : Local() + c.mailbox;
        EXPECT_EQ(mailbox, expected) << c.path;
        EXPECT_EQ(path, c.normalised) << c.path;
    }
    // Creation made each folder with its ".sbd", and nothing for the refused paths.
    for (const char* made : {"Restored", "Restored.sbd/Sub", "Other", "Other.sbd/Inbox"})
        EXPECT_TRUE(QFileInfo(Local() + made).isFile()) << made;
    for (const char* made : {"Restored.sbd", "Restored.sbd/Sub.sbd", "Other.sbd/Inbox.sbd"})
        EXPECT_TRUE(QFileInfo(Local() + made).isDir()) << made;
    // The whole path is checked before anything is made: "a" and "x" stand before the bad part and
    // would exist if folders were created along the way.
    for (const char* refused : {"a", "a.sbd", "x", "x.sbd", "y", "y.sbd"})
        EXPECT_FALSE(QFileInfo::exists(Local() + refused)) << refused;
    EXPECT_FALSE(QFileInfo::exists(env.Path("y")));
}

TEST_F(ThunderbirdFolders, CreationNeedsAProfileAndABaseFolder)
{
    RecordingLogger log;
    // No Generate() yet, so there is no profiles.ini, and creation is refused with an error in the
    // log.
    QString path = "Local Folders/New";
    EXPECT_EQ(C_RJThunderbird().GetMboxFile(path, true), "");
    EXPECT_TRUE(log.Has("-Error-Impossible de creer un dossier Thunderbird, Thunderbird ne semble pas etre installe"));

    // Only a POP3 account, and a path that does not name it: no base folder,
    // and never the working folder.
    Generate();
    // Replaces the generated prefs.js with one POP3 account named "pop" and no local account,
    // which removes the folder that unknown names otherwise fall back to.
    WriteAll(Profile() + "prefs.js", ("user_pref(\"mail.server.server2.directory\", \"" + Pop().chopped(1)
                                      + "\");\nuser_pref(\"mail.server.server2.name\", \"pop\");\n"
                                        "user_pref(\"mail.server.server2.type\", \"pop3\");\n").toUtf8());
    // The test's own root becomes the working folder, so that a path built on an empty base would
    // leave "New" or "Elsewhere" there to be seen. The working folder belongs to the whole process
    // and is put back below; the checks in between are EXPECTs, so a failing one does not skip
    // that.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(env.Root());
    path = "Elsewhere/New";
    EXPECT_EQ(C_RJThunderbird().GetMboxFile(path, true), "");
    EXPECT_FALSE(QFileInfo::exists(env.Root() + "New"));
    EXPECT_FALSE(QFileInfo::exists(env.Root() + "Elsewhere"));
    QDir::setCurrent(cwd);
    // The same profile does allow creation once the path names its account, so the refusal above
    // was for want of a base folder.
    path = "pop/New";
    EXPECT_EQ(C_RJThunderbird().GetMboxFile(path, true), Pop() + "New");
}
