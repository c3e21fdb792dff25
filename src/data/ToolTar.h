#pragma once

#include "data/FileTool.h"
#include "platform/SharedLibrary.h"
#include "tarlib/RJTar.h"

#include <QByteArray>
#include <QString>

// libRJTar.so loaded from the program folder for one tool object. A library
// that cannot be loaded is logged once, at construction.
class C_RJTarLibrary {
public:
    C_RJTarLibrary();
    // The export of that name, or null.
    void* Bind(const char* name) const { return m_library.Symbol(name); }

private:
    plat::SharedLibrary m_library;
};

// Packs files into tar archives through libRJTar.so. A call runs to its end:
// the cancel flag is kept but never read, and no progress is sent.
class C_RJToolTar : public C_RJFileTool {
public:
    C_RJToolTar();
    // Every regular file directly inside the folder, under its bare name.
    bool AddTar(const QString& archive, const QString& folder);
    // An archive built in memory as AddTar writes one: an entry appended at a
    // time (the name, the bytes, their modification time and permission
    // bits), then the end.
    bool AppendEntry(QByteArray& archive, const QString& name, const QByteArray& data, qint64 mtime,
                     unsigned mode);
    static void EndArchive(QByteArray& archive);
    // The header block of a regular file's entry, as the archives above hold it.
    bool EntryHeader(const QString& name, qint64 size, qint64 mtime, unsigned mode, char (&block)[512]);

private:
    C_RJTarLibrary m_library;
    RJaddtarFn m_addtar;
    RJtarHeaderFn m_header;
};

// What an archive's entry tells of the file it holds.
struct S_RJTarEntry {
    unsigned int mode = 0;   // permission bits, 0777 at most
    qint64 mtime = 0;        // seconds since 1970-01-01 UTC
};

// Unpacks tar archives through libRJTar.so, in the same way as C_RJToolTar.
class C_RJToolUnTar : public C_RJFileTool {
public:
    C_RJToolUnTar();
    // The archive's first entry into an open file, written at its position.
    bool UnTarFile(const QString& archive, int output, S_RJTarEntry& entry);
    // The same for an archive held in memory.
    bool UnTarBytes(const QByteArray& archive, int output, S_RJTarEntry& entry);
    // Every entry into the folder.
    bool UnTar(const QString& archive, const QString& folder);
    // Every entry of a bare name into an open folder, relative to it.
    bool UnTarAt(const QString& archive, int folder);

private:
    C_RJTarLibrary m_library;
    RJuntarFdFn m_untarFile;
    RJuntarBytesFdFn m_untarBytes;
    RJuntarFn m_untar;
    RJuntarAtFn m_untarAt;
};
