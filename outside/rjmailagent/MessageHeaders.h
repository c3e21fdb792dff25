#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The header block of a message file, as the mail stand-ins read it: each
// field with its continuation lines joined, up to the first empty line.
class MessageHeaders {
public:
    explicit MessageHeaders(const QByteArray& message);

    // The trimmed value of the first field of that name (any case); "" when
    // there is none.
    QByteArray Value(const QByteArray& name) const;
    // The Date field; invalid when missing or not a date.
    QDateTime Date() const;
    // A multipart/mixed body, which the stores count as having attachments.
    bool HasAttachments() const;

    // The text with its encoded words (ISO-8859-1, Windows-1252, UTF-8)
    // decoded and given back through `encode`; the other bytes are kept, and
    // blanks between two encoded words dropped. A word of another charset
    // stays as it is.
    static QByteArray DecodeWords(const QByteArray& text, QByteArray (*encode)(const QString&));

    // The address of a From value: what stands between '<' and '>', else the
    // whole value trimmed.
    static QByteArray Address(const QByteArray& from);

private:
    QList<QByteArray> m_fields;
};
