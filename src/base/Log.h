#pragma once

#include <QString>

class I_RJReportManager;

// Process-wide access to the logger, so that code that does not know the
// application centre can log. Levels: 1 error, 2 normal, 3 and 4 detail.
void SetProcessLogger(I_RJReportManager* logger);   // not owned; null detaches
I_RJReportManager* ProcessLogger();

// True when a line of this level would be written: build the text only then.
bool LogEnabled(int level);
void LogText(int level, const QString& text);

// The system's words for an errno value ("Permission denied"), and the same
// as a log line ends with them (" (Permission denied)").
QString SystemReason(int error);
QString SystemReasonTail(int error);

// The value as a log line may show it: "***" for passwords, pass phrases,
// cipher keys and session identifiers, the value itself for anything else.
QString MaskSecret(const QString& key, const QString& value);

// A service reply (key=value lines) as a log line may show it: "***" as a
// whole when any line's key is secret, the reply itself otherwise.
QString MaskSecretReply(const QString& reply);

// The start of a reply or of a downloaded file (bytes read as Latin-1) as one
// log line shows it: its first `length` characters, the value of any line
// whose key is secret hidden, line breaks, control and non-ASCII characters
// written as escapes ("\n", "\x89"), and "..." when the text goes on.
QString LogHead(const QString& text, qsizetype length);
// How much of a reply or download a level-2 line shows: a file's body never
// goes to the log.
constexpr qsizetype kLogHeadLength = 200;
