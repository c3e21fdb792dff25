#pragma once

#include "platform/FileIdentity.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class StringFile;

// What one pass over a mailbox asks of its caller.
struct S_RJMailboxHooks {
    std::function<bool()> cancelled;
    std::function<void(const QString& subject)> subjectParsed;   // decoded, before the listing's rules
    std::function<void(qint64 size)> listed;                      // one more message listed
};

// One Thunderbird mailbox file (mbox, messages split at lines beginning
// "From -"), listed as lines "offset|date|subject|sender|0/1|size|mailbox"
// with '|' doubled inside fields. Offsets and sizes are 64-bit.
class C_RJThunderbirdMailbox {
public:
    explicit C_RJThunderbirdMailbox(const QString& path);

    // Opens the file read-only.
    bool Open();
    // The same, only when the path still leads to the file `seen` (else
    // errno is ESTALE).
    bool Open(const plat::FileIdentity& seen);
    // The open file's identity.
    plat::FileIdentity Identity() const;
    // The open file, for a caller that copies from it.
    QFile& File() { return m_file; }
    // The file's first or second line begins with "From".
    bool BeginsWithFrom();

    // Lists the messages from `offset` to the end into `list`; the number and
    // size of those listed are added to count and sum. Messages marked deleted
    // or expunged, and a block that does not begin with a "From" line, are not
    // listed. A cancel ends the pass without listing the message in hand.
    void Parse(qint64 offset, StringFile& list, const S_RJMailboxHooks& hooks, quint32& count, quint64& sum);

    // Checks a list written for this file before it grew or changed: every
    // line must still name a message that begins with a separator at its
    // offset, ends at the end of the file or at the next separator, and gives
    // the same date, subject and sender. Lines of messages since marked deleted
    // are removed. On success `resume` is the furthest end among the lines and
    // count and sum describe the lines kept. False at the first mismatch.
    bool CheckList(StringFile& list, const std::function<bool()>& cancelled, qint64& resume, quint32& count,
                   quint64& sum);

    // A message of `size` bytes at `offset` begins with a separator line and
    // ends at the end of the file or at the next separator line.
    bool SpansMessage(qint64 offset, qint64 size);

    // Messages parsed by this process (for tests of the cache).
    static quint64 MessagesParsed();

private:
    bool SeparatorAt(qint64 offset);

    QString m_path;
    QFile m_file;
    std::vector<char> m_buffer = std::vector<char>(64 * 1024);
};
