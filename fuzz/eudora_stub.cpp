// The restore's reading of a saved message from arbitrary bytes: its header
// block becomes the stub and its subject the copy's file name, which must
// stay one name of at most 150 bytes. The bytes also go through the reading
// of Eudora's command line.
#include "mail/Eudora.h"
#include "mail/EudoraStub.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer message(&bytes);
    message.open(QIODevice::ReadOnly);
    C_RJEudoraStub stub;
    stub.ReadHeader(message);
    const QString name = stub.CopyName();
    if (name.contains(QLatin1Char('/')) || name.toUtf8().size() > 150 || !stub.Bytes(name).startsWith("From ???@???"))
        std::abort();
    C_RJEudora::BaseDirFromCommandLine(QString::fromUtf8(bytes));
    return 0;
}
