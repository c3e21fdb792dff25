#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

class C_RJMessageSum;
class QIODevice;

// What the header block of one mailbox message gives its listing line.
struct S_RJMailHeaders {
    QString date;           // "dd-MM-yyyy hh:mm:ss"; "" while no Date header matched
    QString subject;        // decoded
    QString sender;         // "" without a From header; "unknow" for a blank one
    bool attachment = false;
    bool skip = false;      // marked deleted (Thunderbird's status)
    bool hasSubject = false;

    // The listing's texts: the missing date as "01-01-1970 00:00:00", '\', '/'
    // and '|' of the subject as blanks, "[no subject]" and "[Unknown]" for a
    // blank subject or sender; then the record text rules (MailText.h).
    void Finish();
};

// Reads the header blocks of the mailbox parsers. The rules apply to each
// collected line in order, the first matching one (prefixes in any case):
//   [kMozillaStatus] "X-mozilla-Status: " hex with bit 0x8 or 0x400: skip the
//                    message and look at no further line;
//   [kMozillaStatus] "X-mozilla-Status2: " hex: attachment = bit 0x10000000;
//   "From:"     the address between '<' and '>', else the trimmed rest;
//   "date:"     the trimmed rest when it matches the date pattern as a whole;
//   [kMixedAttachment] a line holding "/mixed": attachment;
//   "subject:"  the trimmed rest and the folded lines that follow, each piece
//               giving its first "?B?" or "?Q?" word decoded, or itself.
class C_RJMailHeaderReader {
public:
    enum Option { kMozillaStatus = 1, kMixedAttachment = 2 };

    explicit C_RJMailHeaderReader(int options);

    // Collects the block at the file's position, read as Latin-1 lines without
    // their line ends: the separator line first, up to the empty line, which is
    // consumed. A line read when the file reached its end is not collected.
    // Every byte read, line ends included, goes to `sum` when given.
    static QStringList ReadBlock(QIODevice& file, const std::function<bool()>& cancelled,
                                 C_RJMessageSum* sum = nullptr);

    S_RJMailHeaders Parse(const QStringList& lines) const;

    // The mail date pattern, matched against a whole text.
    static const QRegularExpression& DatePattern();

private:
    static void ReadSubject(const QStringList& lines, qsizetype at, S_RJMailHeaders& headers);

    int m_options;
};
