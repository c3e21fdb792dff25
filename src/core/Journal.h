#pragma once

#include "base/Utils.h"

#include <QString>

#include <memory>

class StringFile;

// Kinds of the journal's item lines.
enum class E_JournalItem : int {
    New = 1,             // a new item was sent
    Changed = 2,         // a changed item was sent
    Restored = 3,
    DeleteRequested = 4,
    RestoreFailed = 6,   // may carry " : " and a reason
    Failed = 7,          // an item to send failed
};

// The journal of a backup, restore or deletion run: the kept string list
// "journal" (with "journal.idx") in the temporary folder, one line per entry,
// so that its data file alone is the text the service receives. It holds the
// run's stopwatch, started with the first line.
class C_RJJournal {
public:
    // Starts a new journal in the folder; an old one and its index are removed.
    // With deleteAtClose the files go when the journal closes, unless Keep()
    // was called. A folder that cannot hold the file gives a journal that
    // drops its lines.
    C_RJJournal(const QString& tmpFolder, bool deleteAtClose);
    ~C_RJJournal();
    C_RJJournal(const C_RJJournal&) = delete;
    C_RJJournal& operator=(const C_RJJournal&) = delete;

    static QString PathIn(const QString& tmpFolder);   // the data file

    void Keep();
    // Closes the list (the index gets its count); later lines are dropped.
    void Close();

    // "KEY|value"
    void AddValue(const char* key, const QString& value);
    void AddValue(const char* key, qint64 value);
    // "<kind>|key", or "<kind>|key : reason" when a reason is given.
    void AddItem(E_JournalItem kind, const QString& key, const QString& reason = QString());

    // HEURE_DEBUT with the time of day; starts the stopwatch.
    void AddStart();
    // HEURE_FIN with the time of day and DUREE with the run time (modulo 24 hours).
    void AddEndTimes();
    // CODE, RESULTAT, then DATE ("dd/MM/yy HH:mm"): the last lines of every run.
    void AddClosing(const QString& code, const char* result);

    qint64 ElapsedMs() const { return m_watch.ElapsedMs(); }
    // Bytes per whole second of the run; the bytes themselves when the run
    // lasted less than one second.
    qint64 Debit(qint64 bytes) const;

private:
    void AddLine(const QString& line);

    std::unique_ptr<StringFile> m_file;
    C_RJStopwatch m_watch;
};
