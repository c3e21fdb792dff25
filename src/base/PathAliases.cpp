/*
 * Translates full paths to and from forms that name a special folder by an alias, a category digit
 * or a display prefix. One table drives encoding, decoding and classifying; the display prefixes
 * come from a switch of their own. The folders are asked of the platform layer at first use and
 * then stay in a cache under a mutex, where only the setters change them.
 */
#include "base/PathAliases.h"

#include "platform/Folders.h"

#include <QMutex>

#include <array>
#include <optional>

using plat::SpecialFolder;

namespace {

// The cached folders, by slot.
enum Slot { kDocuments, kDesktop, kFavorites, kCookies, kRecent, kSlots };

// Indexed by Slot, so the order must be that of the enum.
const SpecialFolder kSlotFolder[kSlots] = {SpecialFolder::Personal, SpecialFolder::Desktop,
                                          SpecialFolder::Favorites, SpecialFolder::Cookies,
                                          SpecialFolder::Recent};

QMutex g_mutex;
// An entry without a value has not been looked up yet; an empty text is a known absent folder and
// is not asked for again.
std::array<std::optional<QString>, kSlots> g_cache;

QString cached(Slot slot)
{
    // The lock covers the look-up and the copy that is returned, so a setter on another thread
    // cannot change the text midway.
    QMutexLocker lock(&g_mutex);
    std::optional<QString>& value = g_cache[slot];
    if (!value) {
        const QString folder = GetSpecialFolder(kSlotFolder[slot]);
        value = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    }
    return *value;
}

void store(Slot slot, const QString& path)
{
    QMutexLocker lock(&g_mutex);
    g_cache[slot] = path;
}

// The folder as a prefix: a set text without its '/' must not match a
// sibling whose name merely starts with it.
QString asPrefix(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

struct Alias {
    const char* prefix;
    Slot slot;
    // Null for a folder that has an alias but no category; ClassifySpecialFolder passes over it.
    const char* category;
};

// In the order of the tests: the desktop wins over a folder inside it.
const Alias kAliases[] = {
    {"0|2|", kDesktop, "2"},
    {"0|3|", kFavorites, "3"},
    {"0|4|", kDocuments, "4"},
    {"0|5|", kCookies, nullptr},
};

} // namespace

QString GetSpecialFolder(SpecialFolder folder)
{
    return plat::SpecialFolderPath(folder);
}

QString GetWindowsPath()
{
    return asPrefix(GetSpecialFolder(SpecialFolder::Windows));
}

QString GetUserBasePath()
{
    return plat::DataHome();
}

QString GetMyDocumentsPath() { return cached(kDocuments); }
QString GetDesktopPath() { return cached(kDesktop); }
QString GetFavoritesPath() { return cached(kFavorites); }
QString GetCookiesPath() { return cached(kCookies); }
QString GetRecentPath() { return cached(kRecent); }
void SetMyDocumentsPath(const QString& path) { store(kDocuments, path); }
void SetDesktopPath(const QString& path) { store(kDesktop, path); }
void SetFavoritesPath(const QString& path) { store(kFavorites, path); }
void SetCookiesPath(const QString& path) { store(kCookies, path); }

QString DecodePathAlias(const QString& text)
{
    if (text.startsWith(QLatin1String("0|0|")))
        return text.mid(4);
    for (const Alias& alias : kAliases) {
        if (text.startsWith(QLatin1String(alias.prefix))) {
            // With the desktop at "/home/u/Desktop/", "0|2|a.txt" gives "/home/u/Desktop/a.txt".
            // The aliases are all four characters long, which mid(4) relies on.
            const QString folder = asPrefix(cached(alias.slot));
            return folder.isEmpty() ? QString() : folder + text.mid(4);
        }
    }
    return {};
}

QString EncodePathAlias(const QString& path)
{
    for (const Alias& alias : kAliases) {
        const QString folder = asPrefix(cached(alias.slot));
        // An absent folder must be skipped, since every path starts with "". The folder itself,
        // written without its '/', does not match: "/home/u/Desktop" becomes
        // "0|0|/home/u/Desktop".
        if (!folder.isEmpty() && path.startsWith(folder))
            return QLatin1String(alias.prefix) + path.mid(folder.size());
    }
    return QStringLiteral("0|0|") + path;
}

QString ClassifySpecialFolder(QString& path)
{
    for (const Alias& alias : kAliases) {
        if (!alias.category)
            continue;
        const QString folder = asPrefix(cached(alias.slot));
        if (!folder.isEmpty() && path.startsWith(folder)) {
            path.remove(0, folder.size());
            return QLatin1String(alias.category);
        }
    }
    return QStringLiteral("0");
}

QString SpecialFolderPrefix(int category)
{
    switch (category) {
    case 2: return QStringLiteral("Bureau/");
    case 3: return QStringLiteral("Favoris/");
    case 4: return QStringLiteral("Mes Documents/");
    default: return {};
    }
}

QString SplitSpecialFolder(QString& path)
{
    // The range must stay within the categories SpecialFolderPrefix knows: for another one it
    // gives "", which would match every path. "Bureau/a.txt" returns "2" and leaves "a.txt".
    for (int category = 2; category <= 4; ++category) {
        const QString prefix = SpecialFolderPrefix(category);
        if (path.startsWith(prefix)) {
            path.remove(0, prefix.size());
            return QString::number(category);
        }
    }
    return QStringLiteral("0");
}
