// The folder lookups over arbitrary folder-list lines: the input's first line
// is the folder path looked for, each further line one list line.
#include "mail/OutlookExpress.h"

#include "FuzzFiles.h"
#include "data/StringFile.h"
#include "mail/MailFolderPaths.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)).split('\n');
    const QString path = QString::fromStdString(FuzzFolder() + "/oefl");
    {
        StringFile list(path, true, false);
        for (qsizetype i = 1; i < lines.size(); ++i)
            list.Add(QString::fromLatin1(lines[i]));
    }
    StringFile list(path, false, false);
    const QStringList segments = C_RJOutlookExpress::PathSegments(QString::fromLatin1(lines[0]));
    C_RJOutlookExpress::FindFolderId(list, segments);
    for (const QString& segment : segments)
        C_RJOutlookExpress::FindSubFolderId(list, qint32(segment.size()) - 1, segment);
    C_RJMailFolderPaths(list).HasUnnameable(QString::fromLatin1(lines[0]));
    return 0;
}
