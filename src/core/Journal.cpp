/*
 * Builds each entry as text and hands it to AddLine, the one place that writes to the list. The
 * file pointer doubles as the open state: once Close has made it null, lines are dropped without
 * an error. AddStart must come before AddEndTimes and Debit for their times to count from the
 * start of the run.
 */
#include "core/Journal.h"

#include "data/StringFile.h"
#include "platform/Clock.h"

C_RJJournal::C_RJJournal(const QString& tmpFolder, bool deleteAtClose)
    : m_file(std::make_unique<StringFile>(PathIn(tmpFolder), true, deleteAtClose))
{
}

C_RJJournal::~C_RJJournal() = default;

QString C_RJJournal::PathIn(const QString& tmpFolder)
{
    return tmpFolder + QStringLiteral("journal");
}

void C_RJJournal::Keep()
{
    // Has an effect only before Close.
    if (m_file)
        m_file->SetDeleteAtClose(false);
}

void C_RJJournal::Close()
{
    m_file.reset();
}

void C_RJJournal::AddLine(const QString& line)
{
    if (m_file)
        m_file->Add(line + QLatin1Char('\n'));
}

void C_RJJournal::AddValue(const char* key, const QString& value)
{
    AddLine(QLatin1String(key) + QLatin1Char('|') + value);
}

void C_RJJournal::AddValue(const char* key, qint64 value)
{
    AddValue(key, QString::number(value));
}

void C_RJJournal::AddItem(E_JournalItem kind, const QString& key, const QString& reason)
{
    QString line = QString::number(int(kind)) + QLatin1Char('|') + key;
    if (!reason.isEmpty())
        line += QStringLiteral(" : ") + reason;
    AddLine(line);
}

void C_RJJournal::AddStart()
{
    AddValue("HEURE_DEBUT", CurrentTimeText());
    m_watch = C_RJStopwatch();
}

void C_RJJournal::AddEndTimes()
{
    AddValue("HEURE_FIN", CurrentTimeText());
    AddValue("DUREE", SecondsToTimeText(m_watch));
}

void C_RJJournal::AddClosing(const QString& code, const char* result)
{
    AddValue("CODE", code);
    AddValue("RESULTAT", QLatin1String(result));
    AddValue("DATE", FormatDateTimeShort(plat::Now()));
}

qint64 C_RJJournal::Debit(qint64 bytes) const
{
    // Whole seconds: 9000 bytes in 2900 ms give 9000 / 2 = 4500; 900 ms count as 0 seconds, which
    // cannot divide, so 9000 is returned.
    const qint64 seconds = m_watch.ElapsedMs() / 1000;
    return seconds > 0 ? bytes / seconds : bytes;
}
