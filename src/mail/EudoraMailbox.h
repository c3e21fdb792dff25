#pragma once

#include "mail/SeenFiles.h"
#include "mail/ThunderbirdMailbox.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include <vector>

class C_RJMessageSum;
class StringFile;

// The size and identity of each file named by the messages, looked up once
// per path in one scan; size -1 for a path that is not a regular file (a FIFO
// or a device named by the sender is never opened).
class C_RJEudoraFileSizes {
public:
    struct Seen {
        qint64 size = -1;
        plat::FileIdentity identity;
    };
    const Seen& Of(const QString& path);

private:
    QHash<QString, Seen> m_seen;
};

// A file read line by line through one large buffer, without a copy per
// line: a line is a view into the buffer until the next call. A line longer
// than the buffer comes in pieces.
class C_RJEudoraLines {
public:
    explicit C_RJEudoraLines(QFile& file);   // from the file's position, taken as 0

    bool Next(const char*& data, qint64& size);
    // The whole next line without its line end (the rest of a line longer
    // than the buffer dropped); false at the end.
    bool NextText(QByteArray& line);
    // Gives back the line Next returned last.
    void Unread();
    // From now on every byte read and not given back goes to `sum` (none
    // when null); what the sum given before has not received yet goes to it
    // first. Bytes are summed in large pieces, not line by line.
    void SumInto(C_RJMessageSum* sum);
    bool AtEnd();
    // The position of the next line in the file.
    qint64 Pos() const { return m_pos; }

private:
    static constexpr qint64 kBufferBytes = 1 << 20;
    bool Fill();
    // The bytes read since the last flush to the sum.
    void FlushSum();

    QFile& m_file;
    QByteArray m_buffer;
    qint64 m_at = 0;       // next unread byte of the buffer
    qint64 m_filled = 0;   // bytes in the buffer
    qint64 m_pos = 0;
    qint64 m_last = 0;
    bool m_end = false;
    C_RJMessageSum* m_sum = nullptr;
    qint64 m_summed = 0; // the buffer's bytes before it went to the sum
};

// One Eudora mailbox (".mbx": messages after lines beginning "From ???@???"),
// listed as lines "start|date|subject|sender|0/1|size|mailbox|estimated|mark"
// followed by the fields of the attachments and embedded pictures seen
// (C_RJSeenFiles), with '|' doubled inside fields. The estimated size adds
// those files, kept beside the mailbox, and a quarter of them; the mark is
// the message's C_RJMessageSum.
class C_RJEudoraMailbox {
public:
    // `baseDir`: Eudora's data folder (its "Embedded/" holds the pictures);
    // "" leaves pictures uncounted.
    C_RJEudoraMailbox(const QString& path, const QString& baseDir, C_RJEudoraFileSizes& sizes);

    bool Open();
    // The open file's identity.
    plat::FileIdentity Identity() const;
    // The first line begins with "From".
    bool BeginsWithFrom();

    // Lists every message: each block from a separator line (or the file's
    // start) to the next one or to the end of the file. `listed` gets the
    // estimated size. A cancel ends the pass without listing the message in hand.
    void Parse(StringFile& list, const S_RJMailboxHooks& hooks);

private:
    struct Body {
        qint64 end = 0;
        qint64 outside = 0;   // bytes of the files the message names
        bool attached = false;   // one of them exists
        C_RJSeenFiles files;     // those that exist
    };
    static QStringList ReadHeaderBlock(C_RJEudoraLines& lines, const std::function<bool()>& cancelled);
    // Reads the body up to the next separator line, which stays unread.
    // False when cancelled.
    bool ReadBody(C_RJEudoraLines& lines, const std::function<bool()>& cancelled, Body& body);
    // Counts the file a marker line names; true when its path goes on with
    // the next line (`pendingPath` then holds its start).
    bool NoteMarkerLine(const QString& line, QString& pendingPath, Body& body);
    void AddFile(const QString& path, Body& body);

    QString m_path;
    QString m_embedded;
    QFile m_file;
    C_RJEudoraFileSizes& m_sizes;
};
