#pragma once

#include "net/Net.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class I_RJDataContainer;

// Commands on the user's file store at the service ("the vault"). Every
// request answers 0 on success, 1 to 8 a transfer result of C_RJNet, 10 an
// error reply with an unknown protocol tag, code + 11 for an error reply with
// code -11..29 (40: the session ran out), 12 a refused login, 16 a bad argument.
// The file flag names a file (true, sent "F") or a folder (false, sent "D").
class I_RJVault {
public:
    virtual bool Init(int unused) = 0;
    virtual bool Shut() = 0;
    virtual ~I_RJVault();
    virtual int IsAvailable() = 0;
    // On success `out` holds the listing of `folder` (R recursive, F files,
    // D folders), optionally sorted; on failure it is left as it was.
    virtual int Req_LIST(const QString& folder, std::unique_ptr<I_RJDataContainer>& out, bool recursive,
                         bool files, bool folders, bool sort) = 0;
    virtual int Req_PUT(const QString& localFile, const QString& remoteFolder, const QDateTime& date,
                        qint32 number1, qint32 number2, bool overwrite) = 0;
    virtual int Req_COPY(const QString& source, const QString& destination, bool isFile, bool move) = 0;
    virtual int Req_MOVE(const QString& source, const QString& destination, bool isFile) = 0;
    virtual int Req_GET(const QString& folder, const QString& name, const QString& localDestination,
                        bool isFile) = 0;
    virtual int Req_GETSIZE(const QString& folder, const QString& name, qint64* size, bool isFile) = 0;
    virtual int Req_RENAME(const QString& folder, const QString& oldName, const QString& newName,
                           bool isFile) = 0;
    virtual int Req_DELETE(const QString& folder, const QString& name, bool isFile) = 0;
    virtual int Req_CREATE(const QString& folder, const QString& name, QString& answer) = 0;
    virtual int Req_INFO(qint64* used, qint64* maximum) = 0;
    virtual int Req_CHECKLOGIN(bool& accepted, const QString& login, const QString& password) = 0;
    virtual int Req_LINK_CREATE(const QStringList& ids, const QStringList& types, QString& link,
                                QString& linkKey, const QString& comment, bool writable) = 0;
    virtual int Req_LINK_UPDATE(const QString& linkKey, const QString& comment, bool writable) = 0;
};

// The vault client: one multipart POST per command over C_RJNet. The URL and
// the credentials are process-wide. The URL must be https: the credentials go
// only with the login, which leaves the session identifier in C_RJNet for the
// other requests; a request whose session ran out logs in again and is sent
// once more.
class C_RJVault : public C_RJNet, public I_RJVault {
public:
    C_RJVault();
    ~C_RJVault() override;

    bool Init(int unused) override;
    bool Shut() override;
    int IsAvailable() override { return 1; }

    // Takes an "https://" address; anything else is refused and leaves no URL.
    static void SetVaultUrl(const QString& url);
    // Before the first client exists nothing is stored (true). Otherwise false
    // when the stored login was empty or the pair is unchanged, true when a
    // stored pair is replaced.
    static bool SetCredentials(const QString& login, const QString& password);
    static QString GetLogin();

    // The common request. `args`: login, password, command word, parameters.
    int Req_Http(const QString& url, const QStringList& args, const QStringList& options,
                 const QString& destination, const QString& file, QString& reply, bool showParams);
    // Reads an error reply "ERROR:<tag>:<code>\n"; 0 for anything else.
    static int IsResultError(const QString& reply);

    int Req_LIST(const QString& folder, std::unique_ptr<I_RJDataContainer>& out, bool recursive, bool files,
                 bool folders, bool sort) override;
    int Req_PUT(const QString& localFile, const QString& remoteFolder, const QDateTime& date, qint32 number1,
                qint32 number2, bool overwrite) override;
    int Req_COPY(const QString& source, const QString& destination, bool isFile, bool move) override;
    int Req_MOVE(const QString& source, const QString& destination, bool isFile) override;
    int Req_GET(const QString& folder, const QString& name, const QString& localDestination,
                bool isFile) override;
    int Req_GETSIZE(const QString& folder, const QString& name, qint64* size, bool isFile) override;
    int Req_RENAME(const QString& folder, const QString& oldName, const QString& newName, bool isFile) override;
    int Req_DELETE(const QString& folder, const QString& name, bool isFile) override;
    int Req_CREATE(const QString& folder, const QString& name, QString& answer) override;
    int Req_INFO(qint64* used, qint64* maximum) override;
    int Req_CHECKLOGIN(bool& accepted, const QString& login, const QString& password) override;
    int Req_LINK_CREATE(const QStringList& ids, const QStringList& types, QString& link, QString& linkKey,
                        const QString& comment, bool writable) override;
    int Req_LINK_UPDATE(const QString& linkKey, const QString& comment, bool writable) override;

private:
    // login, password, command word, then the parameters.
    static QStringList Arguments(const QString& command, const QStringList& params);
    // A command of the parameters (no options, no files) to the vault URL.
    int Command(const QString& command, const QStringList& params, QString& reply);
    int SendForm(const QString& url, const QString& file, const QMap<QString, QString>& texts,
                 const QString& destination, QString& reply);
    int SendLink(const QString& method, const QString& fieldText, QString& reply);
};
