#pragma once

#include "../app/CentreFixture.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// An Eudora installation in the test's folder: the data folder and the
// attachment folder named in the registry store, a running centre (for the
// temporary folder) and the tar library in the program folder.
class EudoraTest : public CentreTest {
protected:
    void SetUp() override;

    // Sets Eudora's command line ("Current") as it stands.
    static void SeedCommandLine(const QString& value);
    static void SeedAttachPath(const QString& value);
    // Writes the bytes, creating the folders above.
    static QString Put(const QString& path, const QByteArray& bytes);
    // Random bytes that stay the same between runs.
    static QByteArray SeededBytes(int size, quint32 seed);
    // The generator's Eudora data folder (mailgen.py eudora) in `base`; its
    // manifest.
    QJsonObject Generate();
    // The generator's message of that name: mailbox, start, size, outside.
    QJsonObject Message(const QString& name) const;

    QString base;     // Eudora's data folder, ending with '/'
    QString attach;   // its attachment folder, ending with '/'
    QJsonObject manifest;
};

// A MIME file as Python's email package reads it: "multipart", "boundary",
// "defects" (count over all parts), "contentTypes" (headers of the top level)
// and "parts": [{type, file, cid, md5 of the decoded payload when named}].
QJsonObject ReadMime(const QString& path);
