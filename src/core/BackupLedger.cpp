/*
 * Queues journal lines so that they come out in item order although some results are known late.
 * An item handled at once is counted immediately, while a packaged one is counted only when
 * SettlePackage marks it sent. AddTotals writes the counters as they stand, so pending items must
 * be settled before it.
 */
#include "core/BackupLedger.h"

void C_RJBackupLedger::Count(const S_Line& line)
{
    if (line.kind == E_JournalItem::Failed)
        return;
    m_bytesSent += line.size;
    ++m_filesSent;
    if (m_resend)
        m_resend->Sent(line.key);
    // Mail items (messages and address books) have the listing key "1|...".
    if (line.key.startsWith(QLatin1String("1|")))
        ++m_mailsSent;
}

void C_RJBackupLedger::AddSent(bool changed, const QString& key, qint64 size)
{
    m_lines.push_back({SentKind(changed), key, size, false});
    Count(m_lines.back());
    WriteSettled();
}

void C_RJBackupLedger::AddFailed(const QString& key)
{
    m_lines.push_back({E_JournalItem::Failed, key, 0, false});
    WriteSettled();
}

void C_RJBackupLedger::AddPackaged(bool changed, const QString& key, qint64 size)
{
    m_lines.push_back({SentKind(changed), key, size, true});
    ++m_pending;
}

void C_RJBackupLedger::SettlePackage(bool sent)
{
    for (S_Line& line : m_lines) {
        if (!line.pending)
            continue;
        line.pending = false;
        if (sent)
            Count(line);
        else
            line.kind = E_JournalItem::Failed;
    }
    m_pending = 0;
    WriteSettled();
}

void C_RJBackupLedger::WriteSettled()
{
    // With A pending and B sent, B stays queued; once A settles, both are written, A first.
    // Writing B earlier would break the item order.
    while (!m_lines.empty() && !m_lines.front().pending) {
        m_journal.AddItem(m_lines.front().kind, m_lines.front().key);
        m_lines.pop_front();
    }
}

void C_RJBackupLedger::AddTotals()
{
    m_journal.AddValue("TAILLE", m_bytesSent);
    m_journal.AddValue("NB_EMAILS", m_mailsSent);
    m_journal.AddValue("NB_FICHIER", m_filesSent);
}
