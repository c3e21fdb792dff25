#pragma once

#include "net/Net.h"
#include "net/ServiceReply.h"

#include <QString>

#include <optional>
#include <utility>

class I_RJCommandReceive;

// The backup service's own protocol over C_RJNet: the command script
// "gonogo.cgi" and the transfer scripts that lie beside it. Every network
// action holds one and calls it on its own thread.
class C_RJBackNet : public C_RJNet {
public:
    // The address of the command script; the other scripts' addresses are made
    // from it. An address that is not https is refused (logged, no address).
    static void SetBaseUrl(const QString& url);
    static QString MakeUrl(const QString& script);     // every "gonogo.cgi" replaced by `script`
    // The service's current action number: named by a command's reply, sent
    // with every later command, cleared when a backup begins. "" when none.
    static void SetActionNumber(const QString& number);
    static QString GetActionNumber();
    // Where the status commands (CMD_STATUS) for the GUI go; not owned. Null
    // while none is registered: they are then dropped.
    static void SetStatusReceiver(I_RJCommandReceive* receiver);

    // A bodiless GET, or a POST of `body`; into `dest` when not empty. A first
    // argument of more than 8 characters starting with "http" is a URL, anything
    // else a script name; a URL that is not https is refused (NET_BAD_URL,
    // logged) before anything is sent. Returns success (transfer result 0) and
    // the reply.
    std::pair<bool, QString> request(const QString& urlOrScript, const QString& dest, const QString& body,
                                     qint64 expectedSize);
    // The same, with the transfer result (E_RJNetResult) and the reply into `reply`.
    int requestResult(const QString& urlOrScript, const QString& dest, const QString& body, qint64 expectedSize,
                      QString& reply);
    // A POST of `body` to the script whose reply goes into `into`, `limit`
    // bytes at most; true on success.
    bool requestBytes(const QString& script, const QString& body, qint64 expectedSize, QByteArray& into,
                      qint64 limit);
    // True when the update address ("url_update") answers.
    bool TestUpdateUrl();
    // Sends a command word (with the caller's pairs, values through FormValue)
    // and applies the reply; the script's result, 0 when the request failed.
    // A failure tells the GUI that the service is out of reach, unless the
    // request was cancelled here or the service refused the account (HTTP 401
    // or 403), which the GUI hears as such. A text that is no reply fails as
    // the request would have. The first reply after an outage was told tells
    // the GUI that the service answers again; after every reply the journals
    // the service did not take before go (C_RJUnsentJournals).
    int go(const QString& command, const QString& backupType);
    // The same, without a result when the service gave none of its own: the
    // request failed, or the reply named neither "result" nor "error_code".
    std::optional<int> goAnswer(const QString& command, const QString& backupType);

    // A package and, when "<localPath>.desc" exists, its description.
    bool upload(const QString& localPath, const QString& remoteName);
    // The listing into `destination` (the data folder's "listvault"), address-book
    // lines rewritten; false unless all of it is there. `writeError` gets the
    // system's error number when the listing could not be written (0 when the
    // failure was the download or its data).
    bool GetListVault(const QString& destination, int* writeError = nullptr);
    // The service's logs unpacked into the logs folder.
    void get_log();
    // The journal of the run that ended: kept in the logs folder, sent, then
    // removed; a copy the service did not take goes after a later reply.
    void send_log();

private:
    // Applies the reply to the command `word`; nothing is taken from a text
    // that is no reply.
    S_RJServiceReplyOutcome TakeReply(const QString& reply, const QString& word);
    // A command without an answer: the GUI hears of it when the update address
    // is out of reach too.
    void Unanswered();
};

// The network set-up from the core settings: script address, user agent,
// bandwidth cap, CA, pass phrase, client pair (the user's or the service's),
// proxy.
void ApplyNetworkSettings(bool useUserCerts);
