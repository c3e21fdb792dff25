#pragma once

#include "base/UpdateFileName.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class C_RJConfigFile;

// One file the service offers: its name relative to the program folder, the
// CRC-32 text it announces ("$" and eight hex digits) and where to fetch it.
struct S_RJUpdateFile {
    QString name;
    QString crc;
    QString url;
};

// The files a check found to install, in the order of the list. A name
// listed again keeps its first place and takes the last values.
class C_RJUpdateTable {
public:
    void Put(const QString& name, const QString& crc, const QString& url);
    void Clear() { m_files.clear(); }
    bool IsEmpty() const { return m_files.empty(); }
    const std::vector<S_RJUpdateFile>& Files() const { return m_files; }

private:
    std::vector<S_RJUpdateFile> m_files;
};

// What the lines of an update list are read against.
struct S_RJUpdateListContext {
    QString updateUrl;                  // file addresses must name its host and port
    std::function<bool(const QString& name, const QString& crc)> isNewVersion;
    C_RJUpdateTable& table;             // receives the entries that are new
};

struct S_RJUpdateListOutcome {
    bool found = false;                 // an entry went into the table
    bool refused = false;               // an entry broke the name or address rules
    QStringList listed;                 // name, tab, CRC of every file entry taken
};

// Reads the reply of the update address line by line: HTML lines are
// skipped, "key=value" sets a key the store already holds (unless the service
// may not set it, or the key holds an address and the value is not https),
// "name=CRC=address" is a file entry. A reply with content
// but no line of either form (an HTML page, a text, binary bytes) is logged
// as unreadable with its first bytes and gives nothing. Logs as the update
// check does; does not save the store.
S_RJUpdateListOutcome ReadUpdateList(const QString& reply, C_RJConfigFile& store,
                                     const S_RJUpdateListContext& context);

// An address the updater may fetch: "https://", no user part, and the same
// host and port as the update address.
bool IsUpdateAddress(const QString& address, const QString& updateUrl);
