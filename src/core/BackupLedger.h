#pragma once

#include "core/Journal.h"
#include "data/ResendList.h"

#include <QString>

#include <deque>

// The item lines of a backup's journal and the totals of what was sent. An
// item sent alone is known at once; an item put into the package folder stays
// pending until a package carrying it is uploaded (then "1|"/"2|" and counted)
// or fails at its upload ("7|"). Lines are written in item order, so a line
// waits behind earlier pending ones.
class C_RJBackupLedger {
public:
    explicit C_RJBackupLedger(C_RJJournal& journal) : m_journal(journal) {}
    // Each item counted as sent leaves the list (not owned; null: none).
    void SetResend(C_RJResendList* list) { m_resend = list; }

    // An item handled now: sent (new or changed) or failed.
    void AddSent(bool changed, const QString& key, qint64 size);
    void AddFailed(const QString& key);
    // An item waiting in the package folder.
    void AddPackaged(bool changed, const QString& key, qint64 size);
    // A package holding every pending item was uploaded, or its upload failed.
    void SettlePackage(bool sent);
    // The run ends: what is still pending was never sent.
    void FailPending() { SettlePackage(false); }

    bool HasPending() const { return m_pending > 0; }
    qint64 BytesSent() const { return m_bytesSent; }
    qint64 FilesSent() const { return m_filesSent; }
    // TAILLE, NB_EMAILS (the mail items sent) and NB_FICHIER (every item sent).
    void AddTotals();

private:
    struct S_Line {
        E_JournalItem kind;
        QString key;
        qint64 size;
        bool pending;
    };
    static E_JournalItem SentKind(bool changed) { return changed ? E_JournalItem::Changed : E_JournalItem::New; }
    void Count(const S_Line& line);
    void WriteSettled();

    C_RJJournal& m_journal;
    C_RJResendList* m_resend = nullptr;
    std::deque<S_Line> m_lines;   // from the first pending line on
    int m_pending = 0;
    qint64 m_bytesSent = 0;
    qint64 m_filesSent = 0;   // files and mail items
    qint64 m_mailsSent = 0;
};
