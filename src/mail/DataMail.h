#pragma once

#include "data/Data.h"
#include "mail/MailCodes.h"
#include "mail/SeenFiles.h"
#include "platform/FileIdentity.h"

#include <QString>
#include <QStringList>

#include <memory>

class StringFile;

// The record of one mail message, or of a mail client's address book or
// configuration. Every number and byte starts at 0, every text empty.
class C_RJDataMailInfo : public I_RJDataInfo {
public:
    int GetType() const override { return kRecordMail; }

    // The address book's record: its file's size and last change
    // ("yyyy-MM-dd hh:mm:ss"). Codes 5 and 6 share one, written as 6.
    static C_RJDataMailInfo AddressBook(int code, qint64 size, const QString& date);
    static C_RJDataMailInfo Configuration(int code);
    // A message of a client's list line "id|date|subject|sender|0/1|size"
    // (at least 6 fields), in `folder`; the texts pass the record text rules.
    static C_RJDataMailInfo ListedMessage(int code, const QString& folder, const QStringList& fields,
                                          qint32 folderId);

    // The size that the description and the compare use: for Eudora the
    // estimated size (attachments kept outside the mailbox counted) when known.
    const QString& EffectiveSize() const;

    // The stored item's version text: "2", followed by '#' and the mark when
    // there is one. Every reader of a listing takes the version's first
    // character only, so the mark comes back with the item's listing line.
    QString VersionText() const;
    // The mark of a listed version text ("" without one).
    static QString MarkOfVersion(const QString& version);

    qint32 code = 0;
    QString folder;       // client root + "/" + folder path; Outlook "/" + path
    QString subject;      // or the special entry's file name
    QString sender;       // "." for the special entries
    QString size;
    QString date;
    quint8 attachment = 0;
    quint8 compressible = 0;
    QString version;      // "2" when scanned; its first character when listed
    qint32 folderId = 0;  // Outlook Express store folder; -3 special entries
    qint64 messageId = 0; // store id, list index or offset in the mailbox
    QString mailbox;      // Thunderbird and Eudora
    QString estimatedSize; // Eudora
    QString mark;          // Thunderbird and Eudora messages: the C_RJMessageSum
                           // of the message; "" when not known (stored before
                           // it was kept)
    plat::FileIdentity identity; // the file the save reads, as the scan saw it:
                                 // the mailbox, or the address book's file
    C_RJSeenFiles seenFiles;     // Eudora: the attachments and pictures of a
                                 // message, or the address book's files
};

// A mail item over its record (owned). The store operations (Save, Exists,
// Restore) belong to each client's item; here they find nothing. An address
// book restored to a folder the user chose goes into its C_RJBookFolder there,
// and exists when that folder holds a file.
class C_RJDataMail : public I_RJData {
public:
    explicit C_RJDataMail(std::unique_ptr<C_RJDataMailInfo> record);
    ~C_RJDataMail() override;

    int Compare(I_RJData* other) override;
    bool Save(const QString&) override { return false; }
    QString Describe(C_RJConfigFile* store) override;
    bool Exists(const QString&) override { return false; }
    QString Restore(const QString&, const QString&, bool) override { return QString(); }
    qint64 GetSize() override;
    QString GetName() override { return m_info->subject; }
    bool IsChanged() override { return false; }
    bool IsCompressible() override { return m_info->compressible != 0; }
    void SetChanged(bool) override {}

    const C_RJDataMailInfo& Info() const { return *m_info; }

    // A restore for viewing: the downloaded file copied to folder +
    // "preview.eml" (an earlier one replaced); that path, or "" when the
    // folder is not an absolute, existing folder or the copy fails.
    static QString Preview(const QString& downloaded, const QString& folder);

    // Whether a client's message list ("id|date|subject|sender|...") holds the
    // record: a line with its subject and sender and, when `withDate`, its date.
    static bool ListHolds(StringFile& list, const C_RJDataMailInfo& record, bool withDate);

protected:
    // Whether the record is its client's address book.
    bool IsAddressBook() const;
    // Whether an address book restored to `destination` goes back into its
    // client: no folder was chosen ("" or the root "$$Address Book").
    static bool IntoClient(const QString& destination);

    std::unique_ptr<C_RJDataMailInfo> m_info;
};

// A message of the Outlook Express / Windows Mail store, saved and restored
// through the mail agent; the address book as a copy of its file.
class C_RJDataMailOEStore : public C_RJDataMail {
public:
    bool Save(const QString& destination) override;
    // Whether the store already holds the message: in its own folder
    // (destination "") with the same subject, date and sender, or below the
    // destination folder path with the same subject and sender. The address
    // book exists when its file does.
    bool Exists(const QString& destination) override;
    // "ok", the preview's path, or "" when nothing was restored.
    QString Restore(const QString& file, const QString& destination, bool preview) override;

protected:
    // listBase: the name of the work list of Exists.
    C_RJDataMailOEStore(std::unique_ptr<C_RJDataMailInfo> record, const QString& listBase);

private:
    // The record's folder after its client root (the whole folder without one).
    QString RelativeFolder() const;

    const QString m_listBase;
};

class C_RJDataMailWindowsMail : public C_RJDataMailOEStore {
public:
    explicit C_RJDataMailWindowsMail(std::unique_ptr<C_RJDataMailInfo> record)
        : C_RJDataMailOEStore(std::move(record), QStringLiteral("wmfl"))
    {
    }
    int GetType() override { return kMailWindowsMail; }
};

class C_RJDataMailOutlookExpress : public C_RJDataMailOEStore {
public:
    explicit C_RJDataMailOutlookExpress(std::unique_ptr<C_RJDataMailInfo> record)
        : C_RJDataMailOEStore(std::move(record), QStringLiteral("oefl"))
    {
    }
    int GetType() override { return kMailOutlookExpress; }
};

// An Outlook message, or Outlook's contacts (folder "/$$Address Book"), saved
// and restored through the Outlook library.
class C_RJDataMailOutlook : public C_RJDataMail {
public:
    using C_RJDataMail::C_RJDataMail;
    int GetType() override { return kMailOutlook; }
    bool Save(const QString& destination) override;
    // Whether the folder (`destination`, "" for the record's own) holds a
    // message of the same subject, date and sender. The contacts are never
    // there already: their restore creates only those Outlook lacks.
    bool Exists(const QString& destination) override;
    // Into the folder (`destination`, "" for the record's own) below the first
    // store, created where missing; "ok", the preview's path, or "" when
    // nothing was restored.
    QString Restore(const QString& file, const QString& destination, bool preview) override;
};

// A Thunderbird message is saved as its bytes in the mailbox and restored by
// appending them to a mailbox; the address book as a copy of abook.mab.
class C_RJDataMailThunderbird : public C_RJDataMail {
public:
    using C_RJDataMail::C_RJDataMail;
    int GetType() override { return kMailThunderbird; }
    bool Save(const QString& destination) override;
    // A restored message is always appended, never looked for; the address
    // book exists when abook.mab does.
    bool Exists(const QString& destination) override;
    // Into `destination` (a folder path; "" for the record's own folder), or
    // over the address book; "ok", the preview's path, or "" on failure.
    QString Restore(const QString& file, const QString& destination, bool preview) override;
};

// An Eudora message is saved rebuilt as a MIME file with its attachments and
// restored as a stub linking a copy of that file; the address book as a tar
// archive of its files.
class C_RJDataMailEudora : public C_RJDataMail {
public:
    using C_RJDataMail::C_RJDataMail;
    int GetType() override { return kMailEudora; }
    bool Save(const QString& destination) override;
    // A restored message is always appended, never looked for; the address
    // book exists when one of its files does.
    bool Exists(const QString& destination) override;
    // Into the record's folder, below `destination` when given, or over the
    // address book; "ok", the preview's path, or "" on failure.
    QString Restore(const QString& file, const QString& destination, bool preview) override;
};

// The item of the record's mailer code; null for any other code.
std::unique_ptr<C_RJDataMail> NewMailItem(std::unique_ptr<C_RJDataMailInfo> record);
