#pragma once

#include "platform/FileIdentity.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class StringFile;

// What one pass over a mailbox asks of its caller.
struct S_RJMailboxHooks {
    std::function<bool()> cancelled;
    std::function<void(const QString& subject)> subjectParsed;   // decoded, before the listing's rules
    std::function<void(qint64 size)> listed;                      // one more message listed
};

// One Thunderbird mailbox file (mbox, messages split at lines beginning
// "From -"), listed as lines "offset|date|subject|sender|0/1|size|mailbox|mark"
// with '|' doubled inside fields, the mark being the message's C_RJMessageSum.
// Offsets and sizes are 64-bit.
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
    // The open file's last modification, in nanoseconds since the epoch.
    qint64 ModifiedNs() const;
    // The file's first or second line begins with "From".
    bool BeginsWithFrom();

    // Lists the messages from `offset` to the end into `list`; the number and
    // size of those listed are added to count and sum. Messages marked deleted
    // or expunged, and a block that does not begin with a "From" line, are not
    // listed. A cancel ends the pass without listing the message in hand.
    void Parse(qint64 offset, StringFile& list, const S_RJMailboxHooks& hooks, quint32& count, quint64& sum);

    // Checks a list written for this file before it grew: every line must
    // still name a message that begins with a separator at its offset, ends at
    // the end of the file or at the next separator, and gives the same date,
    // subject and sender; between the lines up to the furthest end there may
    // only be blocks that are not listed (messages marked deleted when they
    // were parsed, since when one may have been undeleted). Lines of messages
    // since marked deleted are removed. On success `resume` is the furthest end
    // among the lines and count and sum describe the lines kept. False at the
    // first mismatch.
    bool CheckList(StringFile& list, const std::function<bool()>& cancelled, qint64& resume, quint32& count,
                   quint64& sum);

    // A message of `size` bytes at `offset` begins with a separator line and
    // ends at the end of the file or at the next separator line.
    bool SpansMessage(qint64 offset, qint64 size);
    // Copies the message of `size` bytes at `offset`, whose span was checked,
    // into `to`; false when a read or write fails or, when `mark` is given,
    // the bytes read are not the message of that mark (`changed` is then set).
    bool CopyMessage(qint64 offset, qint64 size, const QString& mark, QFile& to, bool& changed);

    // Messages parsed by this process (for tests of the cache).
    static quint64 MessagesParsed();

private:
    bool SeparatorAt(qint64 offset);
    // Parse up to `until` (-1: the end of the file), listing into `list`
    // when given.
    void ParseRange(qint64 offset, qint64 until, StringFile* list, const S_RJMailboxHooks& hooks, quint32& count,
                    quint64& sum);
    // Whether the bytes between the spans (sorted here), from the file's
    // start to the last span, hold no message a parse would list, and no two
    // spans overlap.
    bool OnlyUnlistedBetween(std::vector<std::pair<qint64, qint64>>& spans);

    QString m_path;
    QFile m_file;
    std::vector<char> m_buffer = std::vector<char>(64 * 1024);
};
