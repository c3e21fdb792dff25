// Eudora mailboxes: the listing of a 256 MiB mailbox against grep counting
// its separators, and the MIME rebuild of a message with a 200 MiB
// attachment against base64 wrapping the file, with the peak memory of the
// rebuild (it streams the attachment, so it must not grow with it).
#include "BenchUtil.h"

#include "app/AppCenter.h"
#include "base/Registry.h"
#include "base/Shortcuts.h"
#include "mail/Eudora.h"
#include "mail/MailScanners.h"
#include "mail/MessageSum.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

// Times two Eudora jobs inside a temporary folder and prints each beside a command-line tool doing
// comparable work on the same bytes. main first points a registry value at the folder and starts
// the application centre, and then runs the rebuild of one small message naming a huge random
// attachment. The large mailbox is generated and listed only after that, because peak memory is a
// high-water mark that never falls and would hide what the rebuild used. A failed save or a wrong
// message count ends the run before any result is printed.
constexpr qint64 kMailboxBytes = 256LL << 20;
constexpr qint64 kAttachmentBytes = 200LL << 20;
const QByteArray kSeparator = "From ???@??? Tue Jun 03 14:05:09 2008\r\n";

// RUSAGE_SELF leaves out child processes, so the outside tools do not count. Linux gives ru_maxrss
// in KiB.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Messages of about 10 KiB of seeded text lines; one in twenty names an
// attachment, one in fifty an embedded picture.
int WriteMailbox(const QString& path, const QString& attachment)
{
    // The fixed seed gives the same words and line choices on every run.
    QRandomGenerator random(7);
    const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "From", "here", "caf\xe9"};
    QList<QByteArray> lines;
    for (int i = 0; i < 4096; ++i) {
        QByteArray line;
        // Twelve words average about 63 bytes, so the 150 lines of a message come to nearly 10
        // KiB. "From" can begin a line without making it a separator, and the last word holds a
        // byte that is not valid UTF-8.
        for (int w = 0; w < 12; ++w)
            line += QByteArray(words[random.bounded(8)]) + ' ';
        lines.append(line + "\r\n");
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    int count = 0;
    while (file.size() < kMailboxBytes) {
        QByteArray message = kSeparator + "From: sender" + QByteArray::number(count) + "@example.org\r\n"
                             "Date: Tue, 3 Jun 2008 14:05:09 +0200\r\nSubject: message " + QByteArray::number(count) +
                             "\r\n\r\n";
        // The highest start is 3935, so the last line taken is 4084, inside the 4096 generated.
        const int start = random.bounded(4096 - 160);
        for (int j = 0; j < 150; ++j)
            message += lines[start + j];
        // Message 0 and every hundredth one after it get both this line and the embedded picture
        // line.
        if (count % 20 == 0)
            message += "Attachment Converted: \"" + attachment.toUtf8() + "\"\r\n";
        if (count % 50 == 0)
            message += "Embedded Content: pic.jpg:0.1\r\n";
        file.write(message);
        ++count;
    }
    return count;
}

}  // namespace

int main()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    UseFreshFolders(root);
    const QString base = root + "Eudora/";
    QDir().mkpath(base + "Embedded");
    Registry registry;
    RegKey key;
    registry.CreateKey("HKEY_CURRENT_USER", "Software\\Qualcomm\\Eudora\\CommandLine", key);
    // The folder is the second word of this command line; ListMessages is later given just "In/",
    // without a path.
    registry.WriteValue(key, "Current", "REG_SZ", QFile::encodeName("/opt/eudora/Eudora.exe " + base + " x.ini").constData());
    registry.CloseKey(key);

    C_RJAppCenter center;
    SetAppCenter(&center);
    S_RJAppCenterSetup setup;
    setup.appName = setup.companyName = setup.exeName = QStringLiteral("Solvanta");
    center.Init(setup);

    // the rebuild first, so that the peak it reaches is its own
    const QString attachment = base + "att.bin";
    {
        QFile file(attachment);
        file.open(QIODevice::WriteOnly);
        QRandomGenerator random(9);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < kAttachmentBytes; written += chunk.size()) {
            // fillRange counts 32-bit words, not bytes: 262,144 of them fill the 1 MiB chunk.
            random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            file.write(chunk);
        }
    }
    const QByteArray message = kSeparator + "From: a@example.org\r\nSubject: big\r\n\r\nsee the file\r\n"
                               "Attachment Converted: \"" + attachment.toUtf8() + "\"\r\n";
    WriteFile(base + "Big.mbx", message);
    // Both files must be complete before stat, as the identities passed to the save are built from
    // these results.
    struct stat mailbox, attached;
    ::stat(QFile::encodeName(base + "Big.mbx").constData(), &mailbox);
    ::stat(QFile::encodeName(attachment).constData(), &attached);
    C_RJSeenFiles outside;
    outside.Add(attachment, plat::FileIdentity::Of(attached));
    // Saved as the backup saves it: its bytes checked against its mark.
    C_RJMessageSum mark;
    // The mark covers the mailbox text alone, not the content of the attachment it names. Big.mbx
    // holds this single message, hence offset 0 and message.size() in the save below.
    mark.Add(message);
    const long before = PeakKilobytes();
    bool whole = false;
    const double save = MedianSeconds(
        [&] {
            whole = C_RJEudora().SaveEudoraMessage(base + "Big.mbx", plat::FileIdentity::Of(mailbox), outside,
                                                   root + "big.eml", 0, message.size(), mark.Text());
        },
        3);
    const long after = PeakKilobytes();
    if (!whole) {
        std::fprintf(stderr, "the message was not saved\n");
        return 1;
    }
    // The path arrives as $0 of the shell script, so the shell never parses it as code. 76 is the
    // longest base64 line MIME allows.
    const double base64 = MedianCommandSeconds("sh", {"-c", "base64 -w 76 \"$0\" > /dev/null", attachment}, 3);
    QFile::remove(root + "big.eml");

    WriteFile(base + "descmap.pce", "In,In.mbx,S,N\r\n");
    const int written = WriteMailbox(base + "In.mbx", attachment);
    quint32 listed = 0;
    const double scan = MedianSeconds([&] {
        C_RJEudoraScan scanner;
        scanner.ListMessages("In/", root + "eumsg");
        listed = scanner.GetCount();
    }, 3);
    // A listing that missed or invented messages would make its time meaningless.
    if (listed != quint32(written)) {
        std::fprintf(stderr, "listed %u of %d messages\n", listed, written);
        return 1;
    }
    // In grep's basic syntax a bare question mark is an ordinary character, so the pattern matches
    // the separator literally.
    const double grep = MedianCommandSeconds("grep", {"-c", "^From ???@???", base + "In.mbx"}, 3);
    PrintResult("eudora_scan", scan, grep, 4.0);
    PrintResult("eudora_mime_save", save, base64, 2.0);
    std::fprintf(stderr, "eudora_mime_save peak memory: %ld KiB before, %ld KiB after a %lld MiB attachment\n", before,
                 after, kAttachmentBytes >> 20);
    // center is a local of main, so the registered pointer is cleared before the object goes away.
    SetAppCenter(nullptr);
    return 0;
}
