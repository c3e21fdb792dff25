/*
 * Copies one message out of a mailbox by its byte range and can rebuild that copy as MIME.
 * ExtractMessage checks the mailbox's identity and the separators at both ends of the range before
 * it copies, and the sum of the bytes afterwards. SaveEudoraMessage runs it into a temporary file,
 * lets C_RJEudoraMime read that file, then writes the result to the destination. Outputs go
 * through WriteFile, which removes what a failed writer left behind.
 */
#include "mail/Eudora.h"
#include "mail/EudoraMime.h"
#include "mail/MessageSum.h"

#include "base/Log.h"
#include "base/Shortcuts.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

namespace {

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-") + text);
}

QString CannotOpen(const QString& path, const char* mode)
{
    return QStringLiteral("Impossible de sauver le message Eudora, impossible d'ouvrir ") + path +
           QLatin1String(mode);
}

// True when the bytes at `at` begin with `prefix`.
bool BytesAt(QFile& file, qint64 at, const QByteArray& prefix)
{
    return file.seek(at) && file.read(prefix.size()) == prefix;
}

// Writes through `write` into the file, which is removed again when the
// writing fails, or when `write` fails for a reason of its own.
template <typename Writer>
bool WriteFile(const QString& path, Writer write)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        LogError(CannotOpen(path, " en ecriture"));
        return false;
    }
    // The flush brings errors of buffered bytes out while they can still be reported. A writer
    // that refuses for its own reason leaves the device error clear, so no write error is logged
    // for it.
    const bool written = write(out) && out.flush();
    bool outputFailed = out.error() != QFileDevice::NoError;
    out.close();
    // The error is taken before close(), which can reset it, and again afterwards, since closing
    // can fail too.
    outputFailed = outputFailed || out.error() != QFileDevice::NoError;
    if (!written || outputFailed) {
        if (outputFailed)
            LogError(QStringLiteral("C_RJEudora > cannot write ") + path);
        out.remove();
        return false;
    }
    return true;
}

}  // namespace

bool C_RJEudora::ExtractMessage(const QString& mailbox, const plat::FileIdentity& seen, const QString& destination,
                                qint64 start, qint64 length, const QString& mark)
{
    if (!QFileInfo(mailbox).isFile())
        return false;
    QFile in;
    if (!plat::OpenSeenFile(in, mailbox, seen)) {
        LogError(errno == ESTALE
                     ? QStringLiteral("C_RJEudora > ") + mailbox + QStringLiteral(" remplace depuis l'analyse")
                     : CannotOpen(mailbox, " en lecture seule"));
        return false;
    }
    const qint64 end = start + length;
    // With start 100 and length 50, a file of 150 bytes passes without a following separator; in a
    // longer one the next separator must begin at byte 150. The range tests come first so that no
    // seek uses a bad offset.
    const bool inPlace = start >= 0 && length > 0 && end <= in.size() && BytesAt(in, start, "From ") &&
                         (end == in.size() || BytesAt(in, end, "From ???@???"));
    // The probes above moved the file position, so it goes back to the start before copying.
    if (!inPlace || !in.seek(start)) {
        LogError(QStringLiteral("C_RJEudora::ExtractMessage() > the message is no longer at ") +
                 QString::number(start) + QStringLiteral(" in ") + mailbox);
        return false;
    }
    bool changed = false; // another message now where the scan saw this one
    const bool copied = WriteFile(destination, [&](QFile& out) {
        C_RJMessageSum read;
        QByteArray buffer;
        // `left` falls by what was really read, so short reads are fine; an empty read before it
        // reaches 0 fails the copy.
        for (qint64 left = length; left > 0; left -= buffer.size()) {
            buffer = in.read(std::min<qint64>(left, 1 << 16));
            if (buffer.isEmpty() || out.write(buffer) != buffer.size())
                return false;
            read.Add(buffer);
        }
        // An empty mark skips the comparison. On a mismatch the false result makes WriteFile
        // delete the copy already written.
        changed = !mark.isEmpty() && read.Text() != mark;
        return !changed;
    });
    if (changed)
        LogError(QStringLiteral("C_RJEudora > ") + mailbox + QStringLiteral(" modifié depuis l'analyse"));
    return copied;
}

bool C_RJEudora::Base64Encode(const QString& source, const QString& destination)
{
    QFile in(QString(source).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QString target = QString(destination).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QFileInfo(in.fileName()).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    // The old target goes only once the source is open, so an unreadable source leaves it in
    // place.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return WriteFile(target, [&](QFile& out) { return WriteBase64(in, out, 0); });
}

bool C_RJEudora::SaveEudoraMessage(const QString& mailbox, const plat::FileIdentity& seen,
                                   const C_RJSeenFiles& outside, const QString& destination, qint64 start,
                                   qint64 length, const QString& mark)
{
    if (QFileInfo::exists(destination) && !QFile::remove(destination))
        return false;
    const QString tmp = GetTmpPath();
    if (tmp.isEmpty())
        return false;
    QTemporaryFile work(tmp + QStringLiteral("EudMail-XXXXXX.tmp~"));
    // open() must come first: it creates the file and gives it the name that ExtractMessage then
    // writes to.
    if (!work.open() || !ExtractMessage(mailbox, seen, work.fileName(), start, length, mark))
        return false;
    work.seek(0);   // the extraction wrote through its own handle
    C_RJEudoraMime mime(GetBaseDir(), C_RJEudoraMime::NewBoundary(), outside);
    mime.Read(work);
    return WriteFile(destination, [&](QFile& out) { return mime.Write(out); });
}
