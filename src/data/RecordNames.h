#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Names that the '|'- and line-based records (selection lines, listings,
// journals) can carry: valid UTF-8 without '|', CR, LF or '\'.
bool IsCarriableName(const char* bytes, size_t length);
inline bool IsCarriableName(const QByteArray& bytes)
{
    return IsCarriableName(bytes.constData(), size_t(bytes.size()));
}

// Whether a text holds a CR or an LF, which would end a record's line.
inline bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The bytes with each one the records cannot carry shown as '?', for logs.
QString CarriableText(const QByteArray& path);

// A name as a log line or the window shows it: each control character (a
// tab, an escape, NUL...) as '?', so that no name breaks a line or moves
// the text.
QString PrintableName(QString name);
