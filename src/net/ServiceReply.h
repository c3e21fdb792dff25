#pragma once

#include <QString>

#include <optional>

class C_RJConfigFile;

// Writes a client certificate the service handed out (a file of the per-user
// data folder, by name); false when it could not be written.
class I_RJCertificateWriter {
public:
    virtual ~I_RJCertificateWriter() = default;
    virtual bool WriteCertificate(const QString& fileName, const QString& text) = 0;
};

// What a reply of the command script works on.
struct S_RJServiceReplyContext {
    C_RJConfigFile& store;                  // the core settings
    I_RJCertificateWriter& certificates;
    QString localLogsCrc;                   // CRC text of the local "logs.tgz"
    QString command;                        // the command word, for the log
};

// What the caller does once the reply has been applied.
struct S_RJServiceReplyOutcome {
    bool isReply = false;                   // false: the text was no reply, nothing was taken
    std::optional<int> result;              // last "result" or negated "error_code"; none named
    std::optional<QString> action;          // the new current action number
    std::optional<double> bandwidthCap;     // bytes per millisecond; 0 or less: no cap
    bool fetchLogs = false;                 // "crc_stats" differs from the local CRC
    QString message1;
    QString message3;
};

// Applies the lines of a command-script reply: sets "last-seen", stores the
// settings the service may set, refuses (and logs) the local-only ones, values
// the program could not read and addresses that are not https, writes client
// certificates, logs the service's errors, and keeps "usedsize" from being
// empty. A text that is no reply (empty, a page, binary data) is logged and
// changes nothing. Needs neither the network nor files of its own.
S_RJServiceReplyOutcome ApplyServiceReply(const QString& reply, const S_RJServiceReplyContext& context);
