#pragma once

#include "base/DisplayLabels.h"

#include <QString>

#include <vector>

// What the history shows of one journal: its summary lines as written (times
// cut to "hh:mm"), the result and the kind of operation as texts.
struct C_RJJournalSummary {
    C_RJJournalSummary();   // every text "n/a" but the path, file time and result key
    static C_RJJournalSummary Blank();   // every text empty

    QString date;        // "dd/MM/yy"
    QString filePath;
    QString fileTime;    // "yyyy-MM-dd hh:mm:ss"
    QString startTime;   // "hh:mm"
    QString endTime;     // "hh:mm"
    QString size;
    QString rate;
    QString duration;
    QString resultText;
    QString resultKey;
    QString fileCount;
    QString category;
    int code = 0;
};

// A journal file of the logs folder and the number its name carries.
struct C_RJJournalFile {
    qint64 number = -1;   // -1 when the name carries none
    QString path;
};

// The regular "*.jnl" files of the folder (links excluded), greatest number first.
std::vector<C_RJJournalFile> ListJournals(const QString& folder);

// Fills the summary from the first line and the last lines of the journal;
// values the file does not give are left as they were. False, with only the
// path set, when the file cannot be read.
bool ParseJournal(C_RJJournalSummary& summary, const QString& path);

// The newest journal of a backup in the logs folder; the "n/a" summary without one.
C_RJJournalSummary LoadLastJournal();

// The summary table as rich text, every value escaped. The volume and the
// rate are formatted when they are whole numbers.
QString JournalSummaryMarkup(const C_RJJournalSummary& summary, const C_RJDisplayLabels& labels);
// The table of an empty summary as the history page starts with it; it closes
// the second row twice.
QString BlankJournalSummaryMarkup();
