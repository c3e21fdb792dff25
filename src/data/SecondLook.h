#pragma once

#include "data/Data.h"

#include <QString>
#include <QStringList>

#include <vector>

// The files of a run whose change right after their read a later compare
// could miss: dated in the second of the read (or later), a change made in
// the rest of that second keeps their date to the second, and perhaps their
// size. Once that second is over (one wait, of less than a second, for all
// of them), each is looked at again.
class C_RJSecondLook {
public:
    void Add(const QString& key, const S_RJReadStamp& stamp);
    qsizetype Count() const { return qsizetype(m_files.size()); }
    // Waits until the second of the latest read is over, then gives the keys
    // of the files whose size, time or file changed since their read. A file
    // gone since is left to the next scan.
    QStringList Changed() const;

private:
    struct S_File {
        QString key;
        S_RJReadStamp stamp;
    };
    static bool HasChanged(const S_RJReadStamp& stamp);

    std::vector<S_File> m_files;
    qint64 m_lastSecond = 0;
};
