#pragma once

#include "platform/OEStore.h"

#include <QByteArray>
#include <QString>

// The store's properties of a message file, from its headers: the subject
// unfolded, its encoded words (ISO-8859-1, Windows-1252, UTF-8) as
// Windows-1252 bytes and its leading "Re:", "Fw:", "Fwd:", "TR:" removed; the
// From display name, else the address; the Date in UTC, else `fileTime`; the
// size of the file; attachments for multipart/mixed.
plat::OEMessageProps MessagePropsOf(const QByteArray& message, uint64_t fileTime);

// Windows-1252 bytes of a text; '?' for what it cannot carry.
QByteArray ToCp1252(const QString& text);
