#pragma once

#include <QList>
#include <QString>

// One line of an Eudora folder map ("descmap.pce"): display name, file name
// (relative to the map's folder), and whether the line names a folder
// (",F,") or a mailbox (",M," or ",S,"); a line may claim both.
struct S_RJEudoraMapEntry {
    QString display;
    QString file;
    bool folder = false;
    bool mailbox = false;
};

// Reads and extends the map of one folder level: Latin-1 lines ended by
// CR LF, fields separated by ',' with a doubled ',' inside a field.
class C_RJEudoraMap {
public:
    static QString PathIn(const QString& folder);   // folder ends with '/'
    // The lines with at least two fields whose file is a plain name ("",
    // ".", "..", '/' or '\' left out); none when the map cannot be read.
    static QList<S_RJEudoraMapEntry> Read(const QString& folder);
    // Appends "display,file,<kind>" (kind "F,U" or "M,N"), creating the map.
    static bool Append(const QString& folder, const QString& display, const QString& file, const char* kind);
};
