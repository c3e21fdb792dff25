#pragma once

#include "mail/EudoraMailbox.h"
#include "mail/MailScan.h"

class StringFile;

namespace plat {
class OEStoreFolder;
}

// The scanners of the four clients. Each Init reads the client's lines of the
// selection file; the backup and the size calculation create them in this
// order, with two Outlook Express scanners: the first takes the Outlook
// Express lines ("1|6|"), the second only the Windows Mail lines ("1|5|"),
// so that no folder is scanned twice. Both write their records with code 6.

class C_RJOEScan : public C_RJMailScan {
public:
    C_RJOEScan();
    void Init(const QString& selectionPath, bool windowsMail);

    // Writes the message list of a store folder at `listPath` (a kept string
    // list, one FormatOEMessageLine line per message not deleted), through the
    // mail agent or by walking the store itself. The walk adds each message
    // to count and total and reports it; a message whose properties cannot be
    // read is logged and skipped; a store error ends the list with the lines
    // written so far. False (logged) when the folder cannot be listed.
    // `whole`, when given, tells whether the walk listed every message.
    bool ListMessages(qint32 folderId, const QString& listPath, bool useAgent, bool* whole = nullptr);

protected:
    void ScanAddressBook(int) override;
    void ScanConfiguration(int) override;
    void ScanFolder(int i) override;

private:
    // False when a message was skipped or a store error ended the walk.
    bool ListFolder(plat::OEStoreFolder& folder, qint32 folderId, StringFile& list);
    // Whether entry i names a folder of the store that no lookup can find.
    bool HasUnnameable(int i);
};

class C_RJOutlookScan : public C_RJMailScan {
public:
    C_RJOutlookScan();
    void Init(const QString& selectionPath);

protected:
    // Saved (into the per-user data folder) when Outlook says the contacts
    // changed, and recorded only when that save wrote them; counted either way.
    void ScanAddressBook(int) override;
    // The folder's message list from the Outlook library, one record per line.
    void ScanFolder(int i) override;

private:
    // Whether entry i names a folder of Outlook that no lookup can find.
    bool HasUnnameable(int i);
};

class C_RJThunderbirdScan : public C_RJMailScan {
public:
    C_RJThunderbirdScan();
    void Init(const QString& selectionPath);

    // Lists the messages of a folder's mailbox, through the cache of the
    // per-user data folder ("MailsData/ThIdx.dat" and the lists
    // "MailsData/ThI<n>"): an unchanged mailbox is not read, a grown one is
    // checked against its list and only its new part parsed, any other change
    // parses it afresh. The folder path is normalised in place; `listPath`
    // becomes the list that holds the folder's messages. Count and total grow
    // by its messages. True when the list is ready (also after a cancel);
    // false when the folder has no mailbox that begins with a "From" line.
    // `seen`, when given, learns the mailbox's identity, that it is there
    // but cannot be read, or that the folder has none.
    bool ListMessages(QString& folderPath, QString& listPath, S_RJMailboxSeen* seen = nullptr);
    // Drops the cached list of a folder (a normalised folder path) whose
    // mailbox a save found changed since the scan, so that the next scan
    // parses it afresh: a file system that keeps whole seconds may show the
    // change neither in the size nor in the modification time.
    static void ForgetList(const QString& folderPath);

protected:
    void ScanAddressBook(int) override;
    void ScanConfiguration(int) override;
    void ScanFolder(int i) override;

private:
    bool ListMailbox(const QString& folderPath, const QString& mailbox, QString& listPath, S_RJMailboxSeen& seen);
};

// A top-level Eudora mailbox is selected as its name and '/': its empty name
// is kept.
class C_RJEudoraScan : public C_RJMailScan {
public:
    C_RJEudoraScan();
    void Init(const QString& selectionPath);

    // Writes the message list of the mailbox of a folder path (display names
    // joined by '/') to `listPath`; count and total grow by its messages and
    // their estimated sizes. True when listed (also after a cancel); false
    // when the folder has no ".mbx" mailbox that begins with "From". `seen`
    // as for Thunderbird.
    bool ListMessages(const QString& folderPath, const QString& listPath, S_RJMailboxSeen* seen = nullptr);

protected:
    // The record carries the book's files as seen; a file of the book, or
    // its NickName folder, that is there but cannot be looked at fails the
    // entry instead.
    void ScanAddressBook(int i) override;
    void ScanFolder(int i) override;

private:
    // Whether entry i names a mailbox or folder of Eudora that no lookup can
    // find.
    bool HasUnnameable(int i);

    C_RJEudoraFileSizes m_fileSizes;
};

// Lets the backup and the size calculation create the scanners above, in
// their slot order: call once at start.
void InstallMailScannerFactory();
