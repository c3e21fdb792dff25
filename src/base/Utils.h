#pragma once

// Free functions shared by every subsystem: texts, numbers, sizes, dates,
// path pieces, files and folders. None keeps state; any thread may call them.
// Failures are answered by the result (false, "", 0); only CopyTree and
// RemoveTree write log lines.

#include "base/DisplayLabels.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// ---- Texts and numbers ----

// Splits at every separator; a doubled separator is one literal separator
// inside an item. "" gives one empty item, "a|" gives "a" and "".
QStringList SplitEscaped(QStringView text, QChar separator);
QString ReplaceAll(const QString& text, const QString& from, const QString& to);
QString TrimSpaces(const QString& text);               // ' ' only, both ends
QString StripTrailingNewlines(QString& text);          // in place; returns the result
QString ChopSuffix(const QString& text, const QString& suffix);  // repeatedly
bool IsInteger(const QString& text);                   // [-]digits+
// A line feed, a carriage return or a NUL: a text holding one is no value a
// settings store line, a file name or a C string carries as it is.
bool HoldsLineBreakOrNul(const QString& text);
// Only ASCII letters, digits, '-', '_' and '.' (true for ""): an account name
// or a service's identifier, safe in a request, a path part or a log line.
bool IsPlainName(const QString& text);
bool StringToBool(const QString& text);                // "1" or "-1"
QString BoolToString(bool value);                      // "1" / "0"
QString Int64ToString(qint64 value);
qint64 StringToInt64(const QString& text);             // 0 when no number
// NUL-terminated copies for C interfaces.
std::unique_ptr<char[]> NewUtf8String(const QString& text);
std::unique_ptr<char[]> NewAsciiString(const QString& text);  // Latin-1, '?' above 255

// "1000 o", "0.978 Ko", "1.43 Mo", "1.02e+03 Go": decimal thresholds, binary divisors.
QString FormatByteSize(qint64 count, const C_RJDisplayLabels& labels = C_RJDisplayLabels());
QString FormatByteSizePair(qint64 first, qint64 second,
                           const C_RJDisplayLabels& labels = C_RJDisplayLabels());

// ---- Dates and times (local time, through the clock seam) ----

QString CurrentTimeText();                             // "hh:mm:ss"
QString CurrentDateTimeText();                         // "yyyy-MM-dd HH:mm:ss"
QString FormatDateTimeIso(const QDateTime& when);      // "yyyy-MM-dd HH:mm:ss"
QString FormatDateTimeShort(const QDateTime& when);    // "dd/MM/yy HH:mm"
// The local time of "yyyy-MM-dd HH:mm:ss" text, as QDateTime::fromString
// reads it (invalid when unreadable).
QDateTime ParseDateTimeIso(const QString& text);

// Measures elapsed time on the monotonic clock of the clock seam.
class C_RJStopwatch {
public:
    C_RJStopwatch();                                   // started now
    qint64 ElapsedMs() const;

private:
    qint64 m_startMs;
};
C_RJStopwatch StartStopwatch();
// Elapsed time as a time of day "hh:mm:ss"; wraps to "00:00:00" after 24 hours.
QString SecondsToTimeText(const C_RJStopwatch& watch);
int GetGmtBias();                                      // minutes to add to local time for UTC
bool FileDate(const QString& path, QString& text);     // mtime "yyyy-MM-dd hh:mm:ss"

// ---- Paths ----

// Unless the path already ends with '/': cleaned ('\' to '/', "//", ".", ".."
// resolved) and given a '/'; "" becomes "/".
void EnsureTrailingSlash(QString& path);
QString GetDirPart(const QString& path);               // up to and including the last '/' (or '\')
QString GetNamePart(const QString& path);              // after the last '/' (or '\'); "" without one
QString GetFileExtension(const QString& path);         // after the last '.'

// ---- Files and folders ----

bool FileExists(const QString& path);                  // exists and is no folder
bool IsFile(const QString& path);
bool IsDir(const QString& path);                       // also true for a missing path
bool DirExists(const QString& path);                   // false for ""
bool MkPath(const QString& path);                      // with parents, honouring the umask
bool RemoveFile(const QString& path);
bool RenameFile(const QString& from, const QString& to);
bool CopyFile(const QString& source, const QString& target);  // never replaces the target
bool FileSize(const QString& path, qint64& size);      // size untouched on false
QString ReadTextFile(const QString& path);             // Latin-1
bool WriteTextFile(const QString& text, const QString& path);  // Latin-1, truncating

// Removes a folder and everything in it. Refuses "", "/" and mount roots;
// symbolic links are removed, never followed; never crosses into another file
// system. True for a missing folder.
bool RemoveTree(const QString& folder);
// Empties the open folder `folder` (a descriptor that can be listed), shown
// as `shown` (ending with '/') in the log, as RemoveTree empties one.
void RemoveContents(int folder, const QString& shown);
// Copies the source folder's content into target (a folder path ending with
// '/'), going on after a failed entry. Symbolic links are copied as links.
bool CopyTree(const QString& source, const QString& target, bool move, bool overwrite);
