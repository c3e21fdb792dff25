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
