// The item of an Outlook message or of Outlook's contacts.
#include "mail/DataMail.h"

#include "base/Translator.h"
#include "base/Utils.h"
#include "data/RJBackVaultFile.h"
#include "mail/BookFolder.h"
#include "mail/HeldMessages.h"
#include "mail/OutlookAccess.h"

bool C_RJDataMailOutlook::Save(const QString& destination)
{
    return OutlookAccess().SaveMessage(m_info->folder, m_info->messageId, destination);
}

namespace {

// Exists and Restore both pass this text to C_RJBookFolder, so the look and the write use the same
// client name.
const QString kClient = QStringLiteral("Outlook");

// A contact of the archive (its entry is named by its number) as a vCard
// file; the archive's table of contents stays out.
QString VCardName(const QString& entry)
{
    // Only ASCII digits pass: "12" becomes "12.vcf", while a name with any other character gives
    // "", the sign that the entry is left out.
    for (const QChar c : entry)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    // An empty name goes through the loop without a test, so it is caught here.
    return entry.isEmpty() ? QString() : entry + QStringLiteral(".vcf");
}

} // namespace

bool C_RJDataMailOutlook::Exists(const QString& destination)
{
    // Contacts meant for Outlook itself are reported as absent without a look, so only a book
    // folder can answer true.
    if (IsAddressBook())
        return !IntoClient(destination) && C_RJBookFolder(destination, kClient).Exists();
    const QString folder = QLatin1Char('/') + (destination.isEmpty() ? m_info->folder : destination);
    const auto write = [&folder](const QString& listPath) {
        return OutlookAccess().GetMessageList(folder, listPath);
    };
    const auto read = [this](const QString& listPath) {
        RJBackVaultFile list(listPath);
        return ListHolds(list, *m_info, true);
    };
    // The two callbacks split the work: `write` lists the folder to a path, and `read` searches
    // such a list for this item's record.
    return C_RJHeldMessages::Read(folder, QStringLiteral("oml"), write, read);
}

QString C_RJDataMailOutlook::Restore(const QString& file, const QString& destination, bool preview)
{
    if (preview)
        return Preview(file, destination);
    // A missing file fails here, before contacts or messages are touched.
    if (!FileExists(file))
        return QString();
    if (IsAddressBook()) {
        const bool restored = IntoClient(destination)
                                  ? OutlookAccess().RestoreContacts(file)
                                  : C_RJBookFolder(destination, kClient).PutArchive(file, VCardName);
        return restored ? QStringLiteral("ok") : QString();
    }
    QString folder = destination.isEmpty() ? m_info->folder : destination;
    // Only the first store can take messages back.
    const QString store = RJT::tr("Dossiers personnels");
    // "Inbox" becomes "Dossiers personnels/Inbox" when the store's name is untranslated; a folder
    // already starting with that name is kept.
    if (!folder.startsWith(store))
        folder = store + QLatin1Char('/') + folder;
    // A destination such as "/Inbox" would leave "//" after the store's name. The leading '/' is
    // added last, as in Exists.
    folder.replace(QStringLiteral("//"), QStringLiteral("/"));
    folder.prepend(QLatin1Char('/'));
    return OutlookAccess().RestoreMessage(file, folder) ? QStringLiteral("ok") : QString();
}
