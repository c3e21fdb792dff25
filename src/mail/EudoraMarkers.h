#pragma once

#include <QLatin1String>
#include <QString>

// The lines Eudora writes into a message's text for the files it keeps
// beside the mailbox: converted attachments (a quoted path, which may run on
// to the next line) and embedded pictures (a name in "Embedded/" of the data
// folder, in one of three forms). The scan and the MIME rebuild read them alike.

inline constexpr QLatin1String kEudoraAttachmentMarker("Attachment Converted: \"");

// The path of an attachment line; `closed` is false when the line has no
// closing quote, so that the path goes on with the next line up to its quote.
bool EudoraAttachmentPath(const QString& line, QString& path, bool& closed);
// The text before the first double quote of a continued path's next line.
QString EudoraPathContinuation(const QString& next);

bool IsEudoraEmbeddedLine(const QString& line);
// The picture's file name: the text after the marker up to the first ':'.
// False for other lines, and (logged) for a name holding '/', '\' or "..",
// which could name a file outside the pictures' folder.
bool EudoraEmbeddedName(const QString& line, QString& name);
