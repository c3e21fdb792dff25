/*
 * Calls into libRJOutlook.so by symbol name, converting paths and folder names to UTF-8 and the
 * exports' integer results to the answers of the interface. An operation binds its export through
 * library, and one that cannot be bound gives a failure answer. The contact operations bind
 * through bindContacts, which hands over the index password first. Saving or restoring a message
 * in an address book folder is passed on to the contact operations.
 */
#include "mail/Outlook.h"

#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Shortcuts.h"
#include "outlook/RJOutlook.h"
#include "platform/OutlookModel.h"
#include "platform/SharedLibrary.h"

#include <QFile>

#include <limits>

namespace {

bool fail(const QString& failure)
{
    LogText(1, QStringLiteral("-Error-") + failure);
    return false;
}

// The library of the program folder, or null (logged) when it cannot be loaded.
const plat::SharedLibrary* library()
{
    const plat::SharedLibrary* loaded = plat::ProgramComponent(QStringLiteral("libRJOutlook.so"));
    if (!loaded)
        fail(QStringLiteral("Impossible de charger RJOutlook.dll"));
    return loaded;
}

// A null library gives a null function, so callers test one pointer for both a failed load and a
// missing symbol. Fn must match the export's real signature, since the cast checks nothing.
template <typename Fn>
Fn bind(const plat::SharedLibrary* from, const char* symbol)
{
    return from ? reinterpret_cast<Fn>(from->Symbol(symbol)) : nullptr;
}

template <typename Fn>
Fn bind(const char* symbol)
{
    return bind<Fn>(library(), symbol);
}

// A contacts export, the library first told the index password of the core
// settings (a library without the option keeps its own default).
template <typename Fn>
Fn bindContacts(const char* symbol)
{
    // Loaded once for both symbols, so that a failed load is logged once here.
    const plat::SharedLibrary* loaded = library();
    const Fn contacts = bind<Fn>(loaded, symbol);
    const auto setOption = bind<SetOutlookOptionFn>(loaded, kSetOutlookOptionSymbol);
    I_RJAppCenter* center = GetAppCenter();
    C_RJConfigFile* settings = center ? center->GetConfig() : nullptr;
    // The option is set before the export is returned, so the library knows the password by the
    // time the caller runs it.
    if (contacts && setOption && settings)
        setOption("contacts_index_password",
                  settings->Get(QStringLiteral("outlook_index_pass")).toUtf8().constData());
    return contacts;
}

bool isAddressBook(const QString& folder)
{
    return folder.contains(QLatin1String("$$Address Book"));
}

} // namespace

bool C_RJOutlook::GetFolderList(const QString& listFile)
{
    const auto list = bind<GetOutlookFolderListFn>(kGetOutlookFolderListSymbol);
    // The UTF-8 copies live until the call returns, so the library must not keep their pointers.
    // An answer of 0 is a failure.
    if (list && list(listFile.toUtf8().constData()) != 0)
        return true;
    return fail(QStringLiteral("Impossible d'etablir la liste des dossiers Outlook"));
}

bool C_RJOutlook::GetMessageList(const QString& folder, const QString& listFile)
{
    const auto list = bind<GetOutlookMessageListFn>(kGetOutlookMessageListSymbol);
    if (list && list(folder.toUtf8().constData(), listFile.toUtf8().constData()) != 0)
        return true;
    return fail(QStringLiteral("Impossible d'etablir la liste des message du dossier Outlook ") + folder);
}

bool C_RJOutlook::SaveMessage(const QString& folder, qint64 index, const QString& destination)
{
    // A count of 0 also answers false here, as no package was written at destination.
    if (isAddressBook(folder))
        return SaveContacts(destination) > 0;
    const auto save = bind<SaveOutlookMessageFn>(kSaveOutlookMessageSymbol);
    // Stays false when the export is missing or the index is out of range, so both reach the
    // message below. Cast to int32_t, 4294967297 would become 1, the first message.
    bool saved = false;
    // A position the export cannot take must not wrap round to another message.
    if (save && index >= 1 && index <= std::numeric_limits<int32_t>::max()) {
        saved = save(folder.toUtf8().constData(), int32_t(index), destination.toUtf8().constData()) != 0;
        plat::OutlookCoUninitialize();
    }
    if (saved)
        return true;
    return fail(QStringLiteral("Impossible de sauvegarder le message Outlook ") + folder
                + QStringLiteral(" Message Id: ") + QString::number(index));
}

bool C_RJOutlook::RestoreMessage(const QString& file, const QString& folder)
{
    if (isAddressBook(folder))
        return RestoreContacts(file);
    const auto restore = bind<RestoreOutlookMessageFn>(kRestoreOutlookMessageSymbol);
    bool restored = false;
    if (restore) {
        restored = restore(file.toUtf8().constData(), folder.toUtf8().constData()) != 0;
        // Follows the export whether it succeeded or not, and is skipped when the export was not
        // called.
        plat::OutlookCoUninitialize();
    }
    if (restored)
        return true;
    return fail(QStringLiteral("Impossible de restaurer le message Outlook dans ") + folder);
}

int C_RJOutlook::SaveContacts(const QString& package)
{
    const auto save = bindContacts<SaveOutlookContactsFn>(kSaveOutlookContactsSymbol);
    if (!save)
        return -1;
    const int32_t saved = save(package.toUtf8().constData(), GetTmpPath().toUtf8().constData(),
                               GetUserDataPath().toUtf8().constData());
    plat::OutlookCoUninitialize();
    if (saved < 0)
        fail(QStringLiteral("Impossible de sauver les contacts Outlook dans ") + package);
    // Other negative codes are folded into the -1 that the interface promises.
    return saved < 0 ? -1 : saved;
}

bool C_RJOutlook::RestoreContacts(const QString& package)
{
    const auto restore = bindContacts<RestoreOutlookContactsFn>(kRestoreOutlookContactsSymbol);
    if (!restore)
        return false;
    const QString failures = GetTmpPath() + QLatin1String(kRestoreContactsFailures);
    // A list left by an earlier run has to go first, or its names would be reported for a failure
    // of this one.
    QFile::remove(failures);
    const int32_t created = restore(package.toUtf8().constData(), GetTmpPath().toUtf8().constData(),
                                    GetUserDataPath().toUtf8().constData());
    plat::OutlookCoUninitialize();
    // 0 is a success too: Outlook may already hold the package's contacts.
    if (created >= 0)
        return true;
    // The library leaves the names of the contacts it could not write here, one per CR LF line. A
    // file that is empty or cannot be opened gives no names, and so the general message.
    QFile list(failures);
    const QStringList names = list.open(QIODevice::ReadOnly)
                                  ? QString::fromUtf8(list.readAll())
                                        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                  : QStringList();
    list.remove();
    if (names.isEmpty())
        return fail(QStringLiteral("Impossible de restaurer les contacts Outlook de ") + package);
    // A long list is cut: the count says how many there are.
    constexpr int kNamed = 50;
    // The count is put in before the names are appended, so a "%1" inside a name is not replaced.
    // With 53 names, 53 is reported, 50 are named and ", ..." follows.
    return fail(QStringLiteral("Impossible de restaurer %1 contact(s) Outlook : ").arg(names.size())
                + names.mid(0, kNamed).join(QStringLiteral(", "))
                + (names.size() > kNamed ? QStringLiteral(", ...") : QString()));
}

I_RJOutlookAccess::E_Contacts C_RJOutlook::CompareContacts()
{
    const auto compare = bindContacts<CompareOutlookContactsFn>(kCompareOutlookContactsSymbol);
    if (!compare)
        return E_Contacts::Unreachable;
    // Negative means that the contacts could not be read, 0 that nothing changed, above 0 that
    // something did.
    const int32_t changed = compare(GetUserDataPath().toUtf8().constData());
    plat::OutlookCoUninitialize();
    if (changed < 0) {
        fail(QStringLiteral("Impossible de lire les contacts Outlook"));
        return E_Contacts::Unreachable;
    }
    return changed ? E_Contacts::Changed : E_Contacts::Unchanged;
}
