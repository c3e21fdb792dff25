// Saving and restoring Thunderbird messages and the address book.
#include "mail/Thunderbird.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/RestoredFile.h"
#include "mail/BookFolder.h"
#include "mail/DataMail.h"
#include "mail/MailScanners.h"
#include "mail/ThunderbirdMailbox.h"
#include "platform/Clock.h"

#include <QFile>

#include <cerrno>

namespace {

// At most 1,048,576 bytes are held in memory at once, both for a block in copyRest() and for a
// line in copyEscaped().
constexpr qint64 kChunk = 1 << 20;

// AppendMessage() looks for these seven bytes to tell a saved file that brings its own separator
// line from one that needs one written.
const QByteArray kSeparatorStart = QByteArrayLiteral("From - ");
const QString kClient = QStringLiteral("Thunderbird");

// Copies what is left of one file from its position to the other's, a chunk
// at a time.
bool copyRest(QFile& from, QFile& to)
{
    QByteArray chunk;
    for (;;) {
        chunk = from.read(kChunk);
        // An empty chunk comes back at the end of the file and on a read error alike; atEnd()
        // tells them apart, so a failed read does not pass for a full copy.
        if (chunk.isEmpty())
            return from.atEnd();
        if (to.write(chunk) != chunk.size())
            return false;
    }
}

// The message's lines, each beginning "From " written with '>' first.
bool copyEscaped(QFile& from, QFile& to)
{
    bool lineStart = true;   // a line longer than a chunk arrives in pieces
    while (!from.atEnd()) {
        const QByteArray piece = from.readLine(kChunk);
        if (piece.isEmpty() && !from.atEnd())
            return false;
        // "From here" at the start of a line becomes ">From here", as a reader of the mailbox
        // would otherwise take it for the start of a new message. The same bytes at the start of a
        // later piece of one long line are left alone.
        if (lineStart && piece.startsWith("From ") && to.write(">", 1) != 1)
            return false;
        if (to.write(piece) != piece.size())
            return false;
        lineStart = piece.endsWith('\n');
    }
    return true;
}

// The line feeds that make the mailbox end with an empty line, so that the
// separator line of the message appended next follows a blank line: none
// after a message that ends with its blank line, as every stored one does,
// one after a last line that is not empty, two when that line has no end.
QByteArray missingLineFeeds(QFile& mailbox, qint64 length)
{
    // Three bytes are enough, the longest ending to recognise being "\n\r\n"; qMax keeps the
    // position at 0 for a shorter file. An empty mailbox needs no gap before its first separator.
    if (length == 0 || !mailbox.seek(qMax<qint64>(0, length - 3)))
        return {};
    QByteArray tail = mailbox.read(3);
    if (!tail.endsWith('\n'))
        return QByteArrayLiteral("\n\n");
    // One line end is taken off, "\n" or "\r\n", to see what stood before it: "a\r\n" leaves "a"
    // and gets one line feed, "\n\r\n" leaves "\n" and gets none.
    tail.chop(1);
    if (tail.endsWith('\r'))
        tail.chop(1);
    // Empty before its end: the file's first line, or the one after a line feed.
    return tail.isEmpty() || tail.endsWith('\n') ? QByteArray() : QByteArrayLiteral("\n");
}

void logAppendError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-Impossible de restaurer le message Thunderbird, ") + text);
}

} // namespace

// Copies one message, given by its offset and size in the mailbox, into a file of its own. `seen`
// is the file identity noted by the scan, `mark` goes on to CopyMessage(). `changed` may be null;
// it is set when the content no longer fits what the scan listed, while a mailbox that cannot be
// opened leaves it false.
bool C_RJThunderbird::SaveMessage(const QString& mailboxPath, const plat::FileIdentity& seen,
                                  const QString& destination, qint64 offset, qint64 size, const QString& mark,
                                  bool* changed)
{
    bool moved = false; // the message is no longer where the scan saw it
    if (!changed)
        changed = &moved;
    *changed = false;
    if (!FileExists(mailboxPath))
        return false;
    const QString failure = QStringLiteral("-Error-Impossible de sauver le message Thunderbird, ");
    C_RJThunderbirdMailbox mailbox(mailboxPath);
    if (!mailbox.Open(seen)) {
        LogText(1, errno == ESTALE ? failure + mailboxPath + QStringLiteral(" remplace depuis l'analyse")
                                   : failure + QStringLiteral("impossible d'ouvrir ") + mailboxPath
                                         + QStringLiteral(" en lecture seule"));
        return false;
    }
    // Checked before the destination is opened, since opening truncates it: an outdated offset
    // then costs no existing file.
    if (!mailbox.SpansMessage(offset, size)) {
        LogText(1, failure + mailboxPath + QStringLiteral(" a change depuis l'analyse"));
        *changed = true;
        return false;
    }
    // From the file checked, not from the path opened again.
    QFile target(destination);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        LogText(1,
                failure + QStringLiteral("impossible d'ouvrir ") + destination + QStringLiteral(" en ecriture"));
        return false;
    }
    // QFile buffers its writes, so a full disk may show only at the flush; the copy counts as done
    // after it. On failure the partial file is closed and removed.
    if (!mailbox.CopyMessage(offset, size, mark, target, *changed) || !target.flush()) {
        target.close();
        RemoveFile(destination);
        if (*changed)
            LogText(1, failure + mailboxPath + QStringLiteral(" modifié depuis l'analyse"));
        return false;
    }
    return true;
}

// Adds a saved message at the end of an existing mailbox. `folderPath` is changed for the caller
// too: it loses one leading '/'.
bool C_RJThunderbird::AppendMessage(QString& folderPath, const QString& messageFile)
{
    if (!FileExists(messageFile))
        return false;
    if (folderPath.startsWith(QLatin1Char('/')))
        folderPath.remove(0, 1);
    const QString mailboxPath = GetMboxFile(folderPath, true);
    // Opening for reading and writing would create a missing file, so a folder without a mailbox
    // is turned away first.
    if (!FileExists(mailboxPath)) {
        logAppendError(QStringLiteral("le dossier de destination n'existe pas"));
        return false;
    }
    QFile mailbox(mailboxPath);
    QFile message(messageFile);
    if (!mailbox.open(QIODevice::ReadWrite)) {
        logAppendError(QStringLiteral("impossible d'ouvrir ") + mailboxPath + QStringLiteral(" en lecture/ecriture"));
        return false;
    }
    if (!message.open(QIODevice::ReadOnly)) {
        logAppendError(QStringLiteral("impossible de lire ") + messageFile);
        return false;
    }
    // Serves twice: as the place where the message is appended and as the length the mailbox is
    // cut back to when a write fails.
    const qint64 length = mailbox.size();
    // peek() leaves the position at the first byte, so the copy below still includes the separator
    // line.
    const bool separated = message.peek(kSeparatorStart.size()) == kSeparatorStart;
    const QByteArray gap = missingLineFeeds(mailbox, length);
    // missingLineFeeds() has moved the position while reading the tail, hence the new seek. An
    // empty gap passes, as 0 bytes written equal its size.
    bool written = mailbox.seek(length) && mailbox.write(gap) == gap.size();
    // A message without a separator gets a fixed one with zeroed status lines, and its "From "
    // lines are escaped. One that has it is copied byte for byte, as escaping would spoil its
    // first line.
    if (written && !separated)
        written = mailbox.write("From - Wed Jan 01 00:00:00 1970\nX-Mozilla-Status: 0000\nX-Mozilla-Status2: 00000000\n") > 0
                  && copyEscaped(message, mailbox);
    else if (written)
        written = copyRest(message, mailbox);
    written = written && mailbox.flush();
    if (!written) {
        // Nothing half-written stays in the live mailbox.
        mailbox.resize(length);
        logAppendError(QStringLiteral("ecriture impossible dans ") + mailboxPath);
        return false;
    }
    return true;
}

bool C_RJThunderbird::SaveAddressBook(const QString& destination, const plat::FileIdentity& seen)
{
    const QString failure = QStringLiteral("-Error-Impossible de sauver le carnet d'adresses Thunderbird, ");
    const QString book = GetAddressBookFile();
    if (!FileExists(book)) {
        LogText(1,
                failure
                    + (book.isEmpty() ? QStringLiteral("aucun profil") : book + QStringLiteral(" introuvable")));
        return false;
    }
    // The copy is tied to the identity seen by the scan: ESTALE in errno means that another file
    // has taken the book's place since then.
    if (plat::CopySeenFile(book, seen, destination))
        return true;
    LogText(1, failure + book
                   + (errno == ESTALE ? QStringLiteral(" remplace depuis l'analyse")
                                      : QStringLiteral(" copie impossible") + SystemReasonTail(errno)));
    return false;
}

bool C_RJThunderbird::RestoreAddressBook(const QString& savedFile)
{
    const QString book = GetAddressBookFile();
    if (book.isEmpty()) {
        LogText(1,
                QStringLiteral("-Error-Impossible de restaurer le carnet d'adresses Thunderbird, aucun profil"));
        return false;
    }
    // The new book is staged first, so a failure here returns before the wait and before Put() is
    // reached.
    const std::unique_ptr<C_RJRestoredFile> incoming = C_RJRestoredFile::StageCopy(savedFile, book);
    if (!incoming) {
        LogText(1, QStringLiteral("-Error-Impossible de restaurer le carnet d'adresses Thunderbird dans ") + book);
        return false;
    }
    // Thunderbird may still hold the old file: give it time to let go.
    if (FileExists(book))
        plat::Sleep(2000);
    return incoming->Put();
}

// ---------------------------------------------------------------------------

bool C_RJDataMailThunderbird::Save(const QString& destination)
{
    const C_RJDataMailInfo& r = *m_info;
    // The address book shares this record type with messages; both texts must match for a record
    // to be taken as the book. For a message, messageId is passed as its offset in the mailbox.
    if (r.folder == QLatin1String("$$Address Book") && r.subject == QLatin1String("#mailwab8.w$$"))
        return C_RJThunderbird().SaveAddressBook(destination, r.identity);
    bool changed = false;
    const bool saved = C_RJThunderbird().SaveMessage(r.mailbox, r.identity, destination, r.messageId,
                                                     StringToInt64(r.size), r.mark, &changed);
    // Without this, ListMailbox() would hand out the outdated list again for as long as the
    // mailbox's size and times match its cache entry.
    if (changed)
        C_RJThunderbirdScan::ForgetList(r.folder);
    return saved;
}

// Only an address book can be overwritten by a restore; a message is appended, so nothing stands
// in its way.
bool C_RJDataMailThunderbird::Exists(const QString& destination)
{
    if (!IsAddressBook())
        return false;
    return IntoClient(destination) ? FileExists(C_RJThunderbird().GetAddressBookFile())
                                   : C_RJBookFolder(destination, kClient).Exists();
}

QString C_RJDataMailThunderbird::Restore(const QString& file, const QString& destination, bool preview)
{
    if (preview)
        return Preview(file, destination);
    if (!FileExists(file))
        return QString();
    C_RJThunderbird thunderbird;
    if (IsAddressBook()) {
        const bool restored = IntoClient(destination) ? thunderbird.RestoreAddressBook(file)
                                                      : C_RJBookFolder(destination, kClient)
                                                            .PutFile(file, QStringLiteral("abook.mab"));
        return restored ? QStringLiteral("ok") : QString();
    }
    // A copy, because AppendMessage() alters the path it is given. An empty destination means the
    // folder the message came from.
    QString folder = destination.isEmpty() ? m_info->folder : destination;
    return thunderbird.AppendMessage(folder, file) ? QStringLiteral("ok") : QString();
}
