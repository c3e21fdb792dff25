// An Eudora message rebuilt as MIME from arbitrary bytes. The data folder is
// the fuzzer's own, with one embedded picture, so embedded lines find a file
// to attach.
#include "EudoraFuzzFolder.h"

#include "mail/EudoraMime.h"

#include <QBuffer>
#include <QFile>

namespace {

QString base;
C_RJSeenFiles seen; // the picture, as a scan would have seen it

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    base = EudoraFuzzFolder();
    const QString picture = base + QStringLiteral("Embedded/pic1.jpg");
    struct stat st;
    if (::stat(QFile::encodeName(picture).constData(), &st) != 0)
        std::abort();
    seen.Add(picture, plat::FileIdentity::Of(st));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer message(&bytes);
    message.open(QIODevice::ReadOnly);
    C_RJEudoraMime mime(base, C_RJEudoraMime::NewBoundary(), seen);
    mime.Read(message);
    QFile out(QStringLiteral("/dev/null"));
    if (!out.open(QIODevice::WriteOnly) || !mime.Write(out))
        std::abort();
    return 0;
}
