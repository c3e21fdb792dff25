// The folder-path walk over arbitrary folder-list lines: the input's first
// line is the folder path looked for, each further line one list line. Each
// line is also taken as a file name beside the mailboxes: when the walk would
// list it as a folder, its list line must read back as written.
#include "mail/ThunderbirdFolderList.h"
#include "mail/ThunderbirdNames.h"

#include "FuzzFiles.h"
#include "base/Utils.h"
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
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = QString::fromUtf8(lines[i]);
            list.Add(line);
            if (!IsMailFolderFile(line) || !ListCarriesName(line))
                continue;
            const QStringList fields = {QStringLiteral("12"), line, QStringLiteral("3"),
                                        QStringLiteral("/m/") + line};
            if (SplitEscaped(JoinListFields(fields), QLatin1Char('|')) != fields)
                __builtin_trap();
        }
    }
    StringFile list(path, false, false);
    QString mailbox;
    FindInFolderList(list, QString::fromUtf8(lines[0]), mailbox);
    return 0;
}
