// Thunderbird mailboxes: the first listing of a 256 MiB mailbox and its
// rescan from the cache against grep counting the separators, the save of a
// 50 MiB message (checked against its mark) against dd, and its append
// against cat.
#include "BenchUtil.h"

#include "app/AppCenter.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/Data.h"
#include "mail/MailScanners.h"
#include "mail/MessageSum.h"
#include "mail/Thunderbird.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

// Generates a Thunderbird profile, takes the place of one big message from its manifest, and times
// scan, rescan, save and append in that order. The order carries data: the first scan fills the
// mailbox identity that the save needs and leaves the cache that the rescan reads, and the save
// writes the file that is then appended. A wrong message count or a failed save ends the run with
// 1.
int main()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    UseFreshFolders(root);
    const QString tb = root + "HOME/.thunderbird";
    // Nonzero also covers a generator that crashed or could not be started, for which execute
    // returns -1 or -2.
    if (QProcess::execute("python3", {QStringLiteral(SOLVANTA_SOURCE_DIR "/tests/fixtures/mail/mailgen.py"), "thunderbird",
                                      "--out", tb, "--messages", "25000"}) != 0)
        return 1;
    QFile manifestFile(tb + "/manifest.json");
    manifestFile.open(QIODevice::ReadOnly);
    const QJsonObject big = QJsonDocument::fromJson(manifestFile.readAll()).object()["big"].toObject();
    const QString mbox = big["mailbox"].toString();
    const qint64 offset = big["offset"].toInteger();
    const qint64 size = big["size"].toInteger();

    C_RJAppCenter center;
    SetAppCenter(&center);
    S_RJAppCenterSetup setup;
    setup.appName = setup.companyName = setup.exeName = QStringLiteral("Solvanta");
    center.Init(setup);
    const QString selection = root + "dossiers.txt";
    // The literal is split because a hex escape takes in all hex digits that follow: joined, \x01
    // and the 1 after it would be read as one escape.
    WriteFile(selection, "RJ\x01\x01" "1|8|Local Folders/Big\n");

    quint32 count = 0;
    S_RJMailboxSeen seen; // the mailbox as the scan saw it, for the save
    const double scan = MedianSeconds([&] {
        // Drops the cache so that each run is a first listing; the removal is part of the time.
        // The last run leaves a cache behind for the rescan.
        RemoveTree(GetUserDataPath() + "MailsData");
        C_RJThunderbirdScan scanner;
        QString folder = "Local Folders/Big", list;
        scanner.ListMessages(folder, list, &seen);
        count = scanner.GetCount();
    }, 3);
    const double rescan = MedianSeconds([&] {
        C_RJThunderbirdScan scanner;
        scanner.Init(selection);
        scanner.Scan();
        count = scanner.GetContainer()->GetCount();
    }, 3);
    // The rescan has overwritten the count of the first scan, so this checks the rescan, against
    // the number asked of the generator.
    if (count != 25000) {
        std::fprintf(stderr, "listed %u messages\n", count);
        return 1;
    }
    const double grep = MedianCommandSeconds("grep", {"-c", "^From - ", mbox}, 3);
    PrintResult("thunderbird_first_scan", scan, grep, 4.0);
    PrintResult("thunderbird_rescan", rescan, grep, 0.5);

    // Saved as the backup saves it: its bytes checked against its mark.
    C_RJMessageSum mark;
    {
        // The mark is taken from the same byte range that the save copies, and outside its timing.
        QFile file(mbox);
        file.open(QIODevice::ReadOnly);
        file.seek(offset);
        mark.Add(file.read(size));
    }
    const QString saved = root + "saved.eml";
    bool whole = false;
    const double save = MedianSeconds(
        [&] { whole = C_RJThunderbird().SaveMessage(mbox, seen.identity, saved, offset, size, mark.Text()); });
    if (!whole) {
        std::fprintf(stderr, "the message was not saved\n");
        return 1;
    }
    // The two flags make skip and count bytes instead of blocks: skip=1000 passes over 1000 bytes,
    // not 1000 MiB, while the copy still moves in blocks of 1 MiB.
    const double dd = MedianCommandSeconds("dd", {"if=" + mbox, "of=" + root + "dd.eml", "bs=1M",
                                                  "iflag=skip_bytes,count_bytes", QString("skip=%1").arg(offset),
                                                  QString("count=%1").arg(size), "status=none"});
    PrintResult("thunderbird_save", save, dd, 1.2);

    const QString sent = tb + "/Profiles/abc.default/Mail/Local Folders/Sent";
    // Nothing is reset between runs, so the folder grows by one message each time, as copy.mbox
    // does under cat.
    const double append = MedianSeconds([&] {
        QString folder = "Local Folders/Sent";
        C_RJThunderbird().AppendMessage(folder, saved);
    });
    // Arguments after the script become $0 and $1, so the paths need no quoting of their own.
    const double cat = MedianCommandSeconds("sh", {"-c", "cat \"$0\" >> \"$1\"", saved, root + "copy.mbox"});
    PrintResult("thunderbird_append", append, cat, 1.5);
    // The center is a local of main, so the global pointer to it is cleared before it is
    // destroyed.
    SetAppCenter(nullptr);
    return 0;
}
