#include "mail/OutlookAccess.h"

#include "base/Log.h"

#include <atomic>

namespace {

// The program's provider while it has no Outlook library: every call fails as
// a call whose library cannot be loaded, with the same log lines.
class C_RJOutlookUnavailable : public I_RJOutlookAccess {
public:
    bool GetFolderList(const QString&) override
    {
        return Fail(QStringLiteral("Impossible d'etablir la liste des dossiers Outlook"));
    }
    bool GetMessageList(const QString& folder, const QString&) override
    {
        return Fail(QStringLiteral("Impossible d'etablir la liste des message du dossier Outlook ") + folder);
    }
    bool SaveMessage(const QString& folder, qint64 index, const QString& destination) override
    {
        if (IsAddressBook(folder))
            return SaveContacts(destination);
        return Fail(QStringLiteral("Impossible de sauvegarder le message Outlook ") + folder
                    + QStringLiteral(" Message Id: ") + QString::number(index));
    }
    bool RestoreMessage(const QString& file, const QString& folder) override
    {
        if (IsAddressBook(folder))
            return RestoreContacts(file);
        return Fail(QStringLiteral("Impossible de restaurer le message Outlook dans ") + folder);
    }
    bool SaveContacts(const QString&) override { return Fail(QString()); }
    bool RestoreContacts(const QString&) override { return Fail(QString()); }
    bool ContactsChanged() override { return Fail(QString()); }

private:
    static bool IsAddressBook(const QString& folder) { return folder.contains(QLatin1String("$$Address Book")); }
    static bool Fail(const QString& failure)
    {
        LogText(1, QStringLiteral("-Error-Impossible de charger RJOutlook.dll"));
        if (!failure.isEmpty())
            LogText(1, QStringLiteral("-Error-") + failure);
        return false;
    }
};

C_RJOutlookUnavailable g_unavailable;
std::atomic<I_RJOutlookAccess*> g_provider{nullptr};

} // namespace

I_RJOutlookAccess& OutlookAccess()
{
    I_RJOutlookAccess* provider = g_provider.load(std::memory_order_acquire);
    return provider ? *provider : g_unavailable;
}

void SetOutlookAccess(I_RJOutlookAccess* provider)
{
    g_provider.store(provider, std::memory_order_release);
}
