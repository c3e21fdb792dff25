// The folder-path walk over arbitrary folder-list lines: the input's first
// line is the folder path looked for, each further line one list line.
#include "mail/ThunderbirdFolderList.h"

#include "FuzzFiles.h"
#include "data/StringFile.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)).split('\n');
    const QString path = QString::fromStdString(FuzzFolder() + "/tfl");
    {
        StringFile list(path, true, false);
        for (qsizetype i = 1; i < lines.size(); ++i)
            list.Add(QString::fromUtf8(lines[i]));
    }
    StringFile list(path, false, false);
    QString mailbox;
    FindInFolderList(list, QString::fromUtf8(lines[0]), mailbox);
    return 0;
}
