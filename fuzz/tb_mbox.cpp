// A Thunderbird mailbox from arbitrary bytes, listed from the start and
// checked against an arbitrary cached list: the first two bytes give the
// length of the list's text (one line per entry), the rest is the mailbox.
// Each message listed must lie within the file and carry the mark of its
// bytes summed at once, as the save sums them.
#include "mail/MessageSum.h"
#include "mail/ThunderbirdMailbox.h"

#include "FuzzFiles.h"
#include "base/Utils.h"
#include "data/StringFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 2)
        return 0;
    const size_t split = std::min<size_t>(size - 2, size_t(bytes[0]) | size_t(bytes[1]) << 8);
    const char* rest = reinterpret_cast<const char*>(bytes + 2);
    const std::string mbox = FuzzFolder() + "/mbox";
    WriteFuzzFile(mbox, bytes + 2 + split, size - 2 - split);
    const QString listPath = QString::fromStdString(FuzzFolder() + "/ThI");

    C_RJThunderbirdMailbox mailbox(QString::fromStdString(mbox));
    if (!mailbox.Open())
        return 0;
    mailbox.BeginsWithFrom();
    quint32 count = 0;
    quint64 sum = 0;
    {
        StringFile list(listPath, true, false);
        mailbox.Parse(0, list, {}, count, sum);
        const char* mbytes = reinterpret_cast<const char*>(bytes + 2 + split);
        const qint64 msize = qint64(size - 2 - split);
        for (quint32 i = 0; i < list.GetCount(); ++i) {
            const QStringList fields = SplitEscaped(list.Get(i), QLatin1Char('|'));
            const qint64 offset = StringToInt64(fields.value(0));
            const qint64 length = StringToInt64(fields.value(5));
            if (fields.size() != 8 || offset < 0 || length <= 0 || offset + length > msize)
                std::abort();
            C_RJMessageSum whole;
            whole.Add(mbytes + offset, length);
            if (whole.Text() != fields[7])
                std::abort();
        }
    }
    {
        StringFile cached(listPath, true, false);
        for (const QByteArray& line : QByteArray(rest, qsizetype(split)).split('\n'))
            cached.Add(QString::fromUtf8(line));
        qint64 resume = 0;
        count = 0;
        sum = 0;
        if (mailbox.CheckList(cached, {}, resume, count, sum))
            mailbox.Parse(resume, cached, {}, count, sum);
    }
    mailbox.SpansMessage(0, qint64(size));
    return 0;
}
