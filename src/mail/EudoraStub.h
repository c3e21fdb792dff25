#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// The message a restore appends to an Eudora mailbox in place of a saved
// one: the saved header lines with a multipart Content-Type that needs no
// boundary, a line asking to open the attachment, and the link to the saved
// copy in the attachment folder. Lines end with CR LF; the text is Latin-1.
class C_RJEudoraStub {
public:
    // Reads the saved message's header block, up to its first empty line.
    void ReadHeader(QIODevice& message);
    // The copy's name without ".eml": the cleaned subject ("" without one).
    const QString& CopyName() const { return m_copyName; }
    QByteArray Bytes(const QString& copyPath) const;

    // A "subject: " header's text as a file name: quoted-printable decoded,
    // its charset marks and the characters a file name cannot hold removed,
    // control characters dropped, cut to 150 bytes of UTF-8.
    static QString CleanSubject(const QString& text);

private:
    QStringList m_header;
    QString m_copyName;
};
