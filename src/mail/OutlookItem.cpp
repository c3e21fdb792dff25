// The item of an Outlook message or of Outlook's contacts.
#include "mail/DataMail.h"

#include "base/Translator.h"
#include "base/Utils.h"
#include "data/RJBackVaultFile.h"
#include "mail/OutlookAccess.h"
#include "mail/OutlookLists.h"

bool C_RJDataMailOutlook::Save(const QString& destination)
{
    return OutlookAccess().SaveMessage(m_info->folder, m_info->messageId, destination);
}

bool C_RJDataMailOutlook::Exists(const QString& destination)
{
    const QString folder = destination.isEmpty() ? m_info->folder : destination;
    const QString listPath = C_RJOutlookFolderLists::Current(QLatin1Char('/') + folder);
    if (listPath.isEmpty())
        return false;
    RJBackVaultFile list(listPath);
    return ListHolds(list, *m_info, true);
}

QString C_RJDataMailOutlook::Restore(const QString& file, const QString& destination, bool preview)
{
    if (preview)
        return Preview(file, destination);
    if (!FileExists(file))
        return QString();
    QString folder = destination.isEmpty() ? m_info->folder : destination;
    // Only the first store can take messages back.
    const QString store = RJT::tr("Dossiers personnels");
    if (!folder.startsWith(store))
        folder = store + QLatin1Char('/') + folder;
    folder.replace(QStringLiteral("//"), QStringLiteral("/"));
    folder.prepend(QLatin1Char('/'));
    if (!OutlookAccess().RestoreMessage(file, folder))
        return QString();
    C_RJOutlookFolderLists::AddRestored(folder, *m_info);
    return QStringLiteral("ok");
}
