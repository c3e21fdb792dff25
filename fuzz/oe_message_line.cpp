// The message line on arbitrary store properties, and the items' reading of
// an arbitrary message list. Input: 24 bytes of numbers (id, state, size,
// file time, flags), then lines: sender, subject, then list lines.
#include "mail/DataMail.h"
#include "mail/OEMessageLine.h"

#include "FuzzFiles.h"
#include "data/StringFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 24)
        return 0;
    plat::OEMessageProps props;
    std::memcpy(&props.id, bytes, 4);
    std::memcpy(&props.state, bytes + 4, 4);
    std::memcpy(&props.size, bytes + 8, 4);
    std::memcpy(&props.timeSent, bytes + 12, 8);
    std::memcpy(&props.flags, bytes + 20, 4);
    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char*>(bytes + 24), qsizetype(size - 24)).split('\n');
    props.sender = lines.value(0).toStdString();
    props.subject = lines.value(1).toStdString();
    QString line, reason;
    if (!FormatOEMessageLine(props, line, reason))
        line = reason;

    const QString path = QString::fromStdString(FuzzFolder() + "/oemsg");
    {
        StringFile list(path, true, false);
        for (qsizetype i = 2; i < lines.size(); ++i)
            list.Add(QString::fromUtf8(lines[i]));
    }
    StringFile list(path, false, false);
    C_RJDataMailInfo record;
    const QStringList fields = line.split(QLatin1Char('|'));
    record.date = fields.value(1);
    record.subject = fields.value(2);
    record.sender = fields.value(3);
    C_RJDataMailOEStore::ListHolds(list, record, props.flags & 1);
    return 0;
}
