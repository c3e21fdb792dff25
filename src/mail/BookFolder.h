#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class C_RJStagingFolder;

// A mail client's address book restored into a folder the user chose rather
// than into the client: its files go, all or none, into the folder
// "<chosen folder><client> - carnet d'adresses/", beside whatever that
// folder holds; the client's own book is not touched. The chosen folder is
// reached as its path leads; below it every step goes through descriptors,
// so that a link standing in place of the book's folder, before or after it
// was opened, leads none of its files elsewhere.
class C_RJBookFolder {
public:
    // chosen: the folder the user chose, ending with '/'.
    C_RJBookFolder(const QString& chosen, const QString& client);

    // Whether a book was restored there before: the folder holds a file.
    bool Exists() const;
    // The saved file, under that name.
    bool PutFile(const QString& source, const QString& name);
    // Each entry of the tar archive under the name `nameOf` gives it; an
    // entry given "" is left out.
    bool PutArchive(const QString& archive, const std::function<QString(const QString&)>& nameOf);

private:
    using Stage = std::function<bool(C_RJStagingFolder& staged, QList<QPair<QString, QString>>& names)>;

    // Opens or makes the book's folder in the chosen folder, and puts the
    // files there through PutInto; a folder it made and did not fill goes.
    bool Put(const Stage& stage);
    // Fills a private folder inside the open book's folder `folder` through
    // `stage` (which answers false, logged, when it cannot), then puts the
    // files it names (staged name, then name in the book's folder) in place.
    bool PutInto(int folder, const Stage& stage);
    // Logs the failure; false.
    bool Fail(const QString& why) const;

    QString m_chosen;
    QString m_client;
    QString m_name; // of the book's folder
    QString m_path;
};
