#pragma once

#include "mail/SeenFiles.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

// Rebuilds one Eudora message (from its separator line) as a MIME message:
// the header block stays, the text becomes a text part, Eudora's markup
// markers open text or HTML parts, and the converted attachments and
// embedded pictures that the scan saw are attached again in base64, each
// only from the file it saw. Only the text is held in memory; the files are
// streamed into the output.
class C_RJEudoraMime {
public:
    // `baseDir` is Eudora's data folder (embedded pictures are in its
    // "Embedded/"); "" when unknown, which skips embedded pictures. `seen`:
    // the files the scan saw at the paths the message names.
    C_RJEudoraMime(const QString& baseDir, const QString& newBoundary, const C_RJSeenFiles& seen);

    // "----------KXVBOUNDARY1A2B3C" + a random number + "4D5E6F7G8H9I".
    static QString NewBoundary();

    void Read(QIODevice& message);
    // Header lines, a lone LF, body lines and parts, each line + CR LF,
    // Latin-1; false when a write fails, or a file seen cannot be read or is
    // no longer the one seen (logged).
    bool Write(QIODevice& out) const;

private:
    struct HeaderSpan {
        int line = -1;       // first header line; -1 when the header is absent
        int lines = 0;       // with its continuation lines
        QString value;       // the text after the name, unfolded
    };
    struct ContentType : HeaderSpan {
        bool multipart = false;
        QString boundary;
    };
    // The first header of that name (with its ':', any letter case).
    static HeaderSpan FindHeader(const QStringList& header, QLatin1String name);
    static ContentType FindContentType(const QStringList& header);
    static QString BoundaryOf(const QString& value);

    void ReadBodyLine(QIODevice& message, const QString& line);
    void OpenPart(const QString& type);
    void Finish(const ContentType& found);
    bool WritePart(QIODevice& out, const QString& path, bool embedded, int index) const;

    QString m_baseDir;
    QString m_newBoundary;
    C_RJSeenFiles m_seen;
    QString m_boundary;
    bool m_multipart = false;
    bool m_partOpened = false;
    bool m_htmlOpened = false;
    bool m_htmlSeen = false;
    QStringList m_header;
    QStringList m_body;
    QStringList m_attachments;
    QStringList m_embedded;
    QStringList m_contentIds;
};

// Base64 of the whole device into `out`: one line when `lineChars` is 0,
// else lines of `lineChars` characters (a multiple of 4) each + CR LF.
// Streams; false when a read or write fails.
bool WriteBase64(QIODevice& in, QIODevice& out, int lineChars);
