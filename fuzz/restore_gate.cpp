// What a restore accepts from the service and the user: a listing line, a
// reference and a target folder text (split at 0x01 bytes). An accepted
// reference names a file inside the Backup folder; an item restored under a
// folder lands inside it.
#include "base/Utils.h"
#include "core/StoredReference.h"
#include "data/Data.h"
#include "data/DataLVFormat.h"
#include "data/RJBackVaultFile.h"

#include "FuzzFiles.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace {

bool Inside(const QString& path, const QString& folder)
{
    const QString clean = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
    return clean.startsWith(base) && clean.size() > base.size();
}

void CheckReference(const QString& reference, const QString& backup)
{
    if (IsSafeReference(reference) &&
        (!Inside(backup + reference, backup) || !Inside(backup + reference + QStringLiteral(".enc"), backup)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArrayList parts = QByteArray(reinterpret_cast<const char*>(bytes), int(size)).split('\x01');
    const QString base = QString::fromStdString(FuzzFolder()) + QLatin1Char('/');
    const QString backup = base + QStringLiteral("Backup/");
    const QString restored = base + QStringLiteral("R/");

    const QString listingPath = base + QStringLiteral("listvault");
    const QByteArray& listingBytes = parts.at(0);
    WriteFuzzFile(listingPath.toStdString(), reinterpret_cast<const uint8_t*>(listingBytes.constData()),
                  size_t(listingBytes.size()));
    CheckReference(QString::fromUtf8(parts.value(1)), backup);

    RJBackVaultFile listing(listingPath, true);
    C_RJDataLVFormat container(&listing, false);
    std::unique_ptr<I_RJData> item = container.Get(0);
    if (!item)
        return 0;
    CheckReference(container.GetReference(), backup);

    // Only folders inside our own are tried: the target text is the user's choice.
    const QString root = restored + QString::fromUtf8(parts.value(2));
    if (!Inside(root + QStringLiteral("/x"), restored))
        return 0;
    item->Exists(root);
    item->Exists(QString());
    const QString package = base + QStringLiteral("package");
    WriteTextFile(QStringLiteral("content"), package);
    for (bool flat : {false, true}) {
        const QString target = item->Restore(package, root, flat);
        if (!target.isEmpty() && !Inside(target, root))
            std::abort();
    }
    RemoveTree(restored);
    return 0;
}
