/*
 * Writes and reads the small text files that carry an install from one program run to the next:
 * the list of files to apply, the outcome and the journal. The list and journal parsers give
 * nothing at the first malformed line rather than the entries read so far, while the result parser
 * turns whatever it does not know into a failure. EndInstall closes the exchange by leaving the
 * outcome and clearing the rest. No state is kept here, and folder arguments are joined to the
 * file names as they stand, so they must end with '/'.
 */
#include "base/InstallHandoff.h"

#include "base/UpdateFileName.h"
#include "base/Utils.h"
#include "platform/AtomicFile.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

const QLatin1String kInstallFilesFolder("InstallFiles/");
const QLatin1String kInstallListFile("InstallFiles.lst");
const QLatin1String kInstallResultFile("InstallResult.txt");
const QLatin1String kInstallJournalFile("InstallJournal.txt");
const QLatin1String kInstallInterrupted("interrupted");

void DiscardInstallFiles(const QString& installerFolder)
{
    RemoveTree(installerFolder + kInstallFilesFolder);
    RemoveFile(installerFolder + kInstallListFile);
}

namespace {

const QLatin1String kApplied("applied");
const QLatin1String kFailed("failed");
const QLatin1String kSwapping("swapping");
const QLatin1String kCommitted("committed");
const QLatin1String kReplace("replace ");
const QLatin1String kAdd("add ");
// '$' and eight digits, as in "$0A1B2C3D".
constexpr int kCrcLength = 9;

bool IsCrcText(QStringView text)
{
    // The size is tested first, so front() is not reached for an empty view. Lower-case digits are
    // refused.
    return text.size() == kCrcLength && text.front() == QLatin1Char('$')
           && std::all_of(text.begin() + 1, text.end(), [](QChar c) {
                  return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                         || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
              });
}

bool IsSha256Text(QStringView text)
{
    // Only lower-case digits pass, the opposite of the CRC text. A digest thus has one spelling,
    // and entries can be compared as plain text.
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                      || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

// "<name>" or "<name>:<size>:<sha256>" after the line's first word.
std::optional<S_RJJournalEntry> ParseJournalFile(const QString& text, bool replaces)
{
    // split() gives at least one field even for an empty text, so fields[0] exists. The name
    // itself is checked by ParseInstallJournal.
    const QStringList fields = text.split(QLatin1Char(':'));
    S_RJJournalEntry file{fields[0], replaces, 0, QString()};
    if (fields.size() == 3) {
        bool ok = false;
        file.size = fields[1].toLongLong(&ok);
        file.sha256 = fields[2];
        // Writing the number back refuses a second spelling of the same size: "007" reads as 7,
        // and "7" differs from "007".
        if (!ok || file.size < 0 || QString::number(file.size) != fields[1] || !IsSha256Text(file.sha256))
            return std::nullopt;
    } else if (fields.size() != 1) {
        return std::nullopt;
    }
    return file;
}

// Each control character becomes one space, so "a\r\nb" gives "a", two spaces and "b". A line end
// inside a reason would otherwise add a line to the result file and make it unreadable for
// ParseInstallResult.
QString OneLine(const QString& text)
{
    QString line;
    for (QChar c : text)
        line += c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    return line;
}

// The lines of UTF-8 text that ends with a line end (none for ""); nothing
// when the bytes are not that.
std::optional<QStringList> TextLines(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // fromUtf8() puts a replacement character in place of invalid bytes, so encoding the text
    // again gives other bytes. A missing last line end is the sign of a text cut short.
    if (text.toUtf8() != bytes || (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))))
        return std::nullopt;
    QStringList lines = text.split(QLatin1Char('\n'));
    // The final line end leaves an empty last piece: "a\nb\n" splits into "a", "b" and "". An
    // empty text splits into one empty piece, so nothing remains.
    lines.removeLast();
    return lines;
}

} // namespace

// Entries are written unchecked, so the caller must pass names and CRC texts that ParseInstallList
// accepts.
QByteArray FormatInstallList(const QList<S_RJInstallEntry>& entries)
{
    QByteArray bytes;
    for (const S_RJInstallEntry& entry : entries)
        bytes += (entry.crc + QLatin1Char(' ') + entry.name + QLatin1Char('\n')).toUtf8();
    return bytes;
}

std::optional<QList<S_RJInstallEntry>> ParseInstallList(const QByteArray& bytes)
{
    const std::optional<QStringList> lines = TextLines(bytes);
    if (!lines)
        return std::nullopt;
    QList<S_RJInstallEntry> entries;
    QSet<QString> seen;
    for (const QString& line : *lines) {
        const QStringView crc = QStringView(line).left(kCrcLength);
        const QString name = line.mid(kCrcLength + 1);
        // In "$0A1B2C3D a.dat" the CRC text takes positions 0 to 8, the space is at 9 and the name
        // starts at 10. The size test must stay before line[kCrcLength], which is out of range for
        // a line of nine characters.
        if (!IsCrcText(crc) || line.size() <= kCrcLength || line[kCrcLength] != QLatin1Char(' ')
            || !IsUpdateBareName(name) || seen.contains(name))
            return std::nullopt;
        seen.insert(name);
        entries.append({name, crc.toString()});
    }
    return entries;
}

QByteArray FormatInstallResult(const S_RJInstallResult& result)
{
    if (result.applied)
        return QByteArray(kApplied.data(), kApplied.size()) + '\n';
    // The reason's line is written even when it is empty, because the parser expects exactly
    // "failed", the reason and the piece after the last line end.
    return (kFailed + QLatin1Char('\n') + OneLine(result.reason) + QLatin1Char('\n')).toUtf8();
}

S_RJInstallResult ParseInstallResult(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // "applied\n" splits into "applied" and "". Without its line end there is one piece only, and
    // the install counts as failed.
    if (lines.size() == 2 && lines[0] == kApplied && lines[1].isEmpty())
        return {true, QString()};
    if (lines.size() == 3 && lines[0] == kFailed && lines[2].isEmpty())
        return {false, OneLine(lines[1])};
    return {false, QStringLiteral("unreadable result of the installer")};
}

QByteArray FormatInstallJournal(const S_RJInstallJournal& journal)
{
    QString text = (journal.committed ? kCommitted : kSwapping) + QLatin1Char('\n');
    for (const S_RJJournalEntry& file : journal.files) {
        text += (file.replaces ? kReplace : kAdd) + file.name;
        // An entry without a digest is written in the earlier form, name alone, and its size is
        // dropped with it. ParseInstallJournal then reads the size as 0.
        if (!file.sha256.isEmpty())
            text += QLatin1Char(':') + QString::number(file.size) + QLatin1Char(':') + file.sha256;
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

std::optional<S_RJInstallJournal> ParseInstallJournal(const QByteArray& bytes)
{
    const std::optional<QStringList> lines = TextLines(bytes);
    // An empty file gives an empty list, so isEmpty() has to come before front().
    if (!lines || lines->isEmpty() || (lines->front() != kSwapping && lines->front() != kCommitted))
        return std::nullopt;
    S_RJInstallJournal journal;
    journal.committed = lines->front() == kCommitted;
    QSet<QString> seen;
    for (qsizetype i = 1; i < lines->size(); ++i) {
        const QString& line = lines->at(i);
        // Both words include their trailing space, so a line starting with "replaced" matches
        // neither, and cutting the word's length leaves the name at the front.
        const bool replaces = line.startsWith(kReplace);
        if (!replaces && !line.startsWith(kAdd))
            return std::nullopt;
        const std::optional<S_RJJournalEntry> file = ParseJournalFile(
            line.mid(replaces ? kReplace.size() : kAdd.size()), replaces);
        if (!file || !IsUpdateBareName(file->name) || seen.contains(file->name))
            return std::nullopt;
        seen.insert(file->name);
        journal.files.append(*file);
    }
    return journal;
}

bool EndInstall(const QString& installerFolder, const S_RJInstallResult& result)
{
    // The outcome goes first and the journal last: if the process stops in between, the journal is
    // still there and the next start deals with the install. The removals run even when the
    // outcome could not be written; only the return value tells.
    const bool written = plat::WriteFileAtomically(installerFolder + kInstallResultFile,
                                                   FormatInstallResult(result));
    DiscardInstallFiles(installerFolder);
    RemoveFile(installerFolder + kInstallJournalFile);
    return written;
}
