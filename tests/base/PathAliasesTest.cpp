/*
 * Checks the two ways a path below a special folder is shortened: "0|n|" keys made by
 * EncodePathAlias and undone by DecodePathAlias, and the category plus remainder given by
 * ClassifySpecialFolder and SplitSpecialFolder. The alias functions depend on the folder paths
 * held by the getters and setters, so the fixture builds a folder tree first. Generated names try
 * to confuse the prefix matching, and tables pin down the edge cases.
 */
#include "base/PathAliases.h"

#include "platform/Folders.h"
#include "support/PlatformSeeds.h"
#include "support/TempEnv.h"

#include <QDir>

#include <random>

namespace {

// Holds four folders made under the test's own root. Desktop and documents are found without
// further setup; favourites and cookies stay absent until SeedFavouritesAndCookies writes their
// entries.
class PathAliases : public TempEnvTest {
protected:
    void SetUp() override
    {
        desktop = Make(QStringLiteral("user/Desktop"));
        documents = Make(QStringLiteral("user/Documents"));
        favourites = Make(QStringLiteral("user/IE/Favoris"));
        cookies = Make(QStringLiteral("user/IE/Cookies é"));
    }
    // Returns the path with its closing '/', the form the getters give back. Tests use chopped(1)
    // where they need the bare folder name.
    QString Make(const QString& relative)
    {
        QDir().mkpath(env.Root() + relative);
        return env.Root() + relative + QLatin1Char('/');
    }
    void SeedFavouritesAndCookies()
    {
        // Tests call this before their first path lookup, because the getters fill their caches on
        // first use.
        SeedFoldersIni({{QStringLiteral("favorites"), favourites}, {QStringLiteral("cookies"), cookies}});
    }

    QString desktop, documents, favourites, cookies;
};

// Relative paths with the awkward parts a real tree holds: the folder's own
// text again, alias prefixes, blanks, non-ASCII and separators of our records.
QStringList generatedNames(const QString& folder, int count)
{
    const QStringList parts = {QStringLiteral("a"), QStringLiteral("0|2|"), QStringLiteral("0|0|x"),
                               QStringLiteral(" blank "), QStringLiteral("été"), QStringLiteral("日本"),
                               QStringLiteral("Bureau"), QStringLiteral("Desktop"), folder,
                               folder.mid(1), QStringLiteral(".hidden"), QStringLiteral("a.b.c")};
    // The fixed seed gives the same names on each run, as the standard defines this generator's
    // output, so a failing name can be reproduced.
    std::mt19937 random(12345);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name;
        const int depth = 1 + int(random() % 4);
        for (int d = 0; d < depth; ++d) {
            if (d)
                name += QLatin1Char('/');
            // Two parts are joined without a separator, so "0|2|" and "a" can form the component
            // "0|2|a", which looks like a finished key.
            name += parts[int(random() % parts.size())] + parts[int(random() % parts.size())];
        }
        // About a third of the names end in '/', which must survive the round trip.
        if (random() % 3 == 0)
            name += QLatin1Char('/');
        names << name;
    }
    return names;
}

} // namespace

TEST_F(PathAliases, EveryPathBelowASpecialFolderRoundTripsWithItsPrefix)
{
    SeedFavouritesAndCookies();
    const struct {
        const char* prefix;
        QString folder;
    } folders[] = {{"0|2|", desktop}, {"0|3|", favourites}, {"0|4|", documents}, {"0|5|", cookies}};
    for (const auto& f : folders) {
        for (const QString& name : generatedNames(f.folder, 300)) {
            const QString path = f.folder + name;
            const QString key = EncodePathAlias(path);
            // The name follows the prefix unchanged: "0|2|a" below the desktop becomes
            // "0|2|0|2|a", and decoding must take off the first prefix alone. ASSERT stops at the
            // first mismatch instead of reporting hundreds.
            ASSERT_EQ(key, QLatin1String(f.prefix) + name) << path.toStdString();
            ASSERT_EQ(DecodePathAlias(key), path) << key.toStdString();
        }
    }
    // These names may hold the desktop's full text further in, but the path starts with /srv/, so
    // it keeps its whole text behind "0|0|".
    for (const QString& name : generatedNames(desktop, 300)) {
        const QString path = QStringLiteral("/srv/") + name;
        ASSERT_EQ(EncodePathAlias(path), QStringLiteral("0|0|") + path);
        ASSERT_EQ(DecodePathAlias(EncodePathAlias(path)), path);
    }
}

TEST_F(PathAliases, OnlyALeadingFolderCountsAndCaseMatters)
{
    SeedFavouritesAndCookies();
    // The folder must match up to and including its '/': without it the folder itself is no match,
    // and neither is the sibling "Desktoptop/x". When the folder's text occurs twice in a row, one
    // occurrence is cut. An empty path still gets the neutral prefix.
    const struct {
        QString path;
        QString key;
    } cases[] = {
        {desktop + QStringLiteral("f.txt"), QStringLiteral("0|2|f.txt")},
        {desktop.chopped(1), QStringLiteral("0|0|") + desktop.chopped(1)},
        {desktop.chopped(1) + QStringLiteral("top/x"), QStringLiteral("0|0|") + desktop.chopped(1) + QStringLiteral("top/x")},
        {desktop.toUpper() + QStringLiteral("x"), QStringLiteral("0|0|") + desktop.toUpper() + QStringLiteral("x")},
        {QStringLiteral("/backup") + desktop + QStringLiteral("x"), QStringLiteral("0|0|/backup") + desktop + QStringLiteral("x")},
        {desktop + desktop.mid(1) + QStringLiteral("x"), QStringLiteral("0|2|") + desktop.mid(1) + QStringLiteral("x")},
        {QString(), QStringLiteral("0|0|")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodePathAlias(c.path), c.key) << c.path.toStdString();

    EXPECT_EQ(DecodePathAlias(QStringLiteral("0|0|/a/0|0|b")), QStringLiteral("/a/0|0|b"));
    EXPECT_EQ(DecodePathAlias(QStringLiteral("0|2|x/0|2|y")), desktop + QStringLiteral("x/0|2|y"));
    // Text without a known prefix decodes to an empty path rather than being passed through; 1 and
    // 6 are not alias numbers.
    EXPECT_EQ(DecodePathAlias(QStringLiteral("C:/x")), QString());
    EXPECT_EQ(DecodePathAlias(QStringLiteral("0|1|x")), QString());
    EXPECT_EQ(DecodePathAlias(QStringLiteral("0|6|x")), QString());
}

TEST_F(PathAliases, AnAbsentFolderMatchesNothingAndDecodesToNoPlace)
{
    // No folders.ini: favourites and cookies are absent.
    EXPECT_EQ(GetFavoritesPath(), QString());
    EXPECT_EQ(GetCookiesPath(), QString());
    // An empty text is a prefix of any path, so an absent folder taken as "" would claim all of
    // these.
    for (const QString& name : generatedNames(favourites, 200)) {
        EXPECT_FALSE(EncodePathAlias(QStringLiteral("/") + name).startsWith(QLatin1String("0|3|")));
        EXPECT_FALSE(EncodePathAlias(favourites + name).startsWith(QLatin1String("0|3|")));
    }
    EXPECT_EQ(DecodePathAlias(QStringLiteral("0|3|x")), QString());
    EXPECT_EQ(DecodePathAlias(QStringLiteral("0|5|x")), QString());
    // ClassifySpecialFolder takes its path by reference and may shorten it, hence a variable
    // rather than a literal.
    QString path = QStringLiteral("/any/file");
    EXPECT_EQ(ClassifySpecialFolder(path), QStringLiteral("0"));

    // A setter's "" stays absent even where the user has the folder.
    SetDesktopPath(QString());
    EXPECT_EQ(GetDesktopPath(), QString());
    // With the desktop absent, the same real folder loses its alias and its files keep their full
    // path.
    EXPECT_EQ(EncodePathAlias(desktop + QStringLiteral("x")), QStringLiteral("0|0|") + desktop + QStringLiteral("x"));
    EXPECT_EQ(DecodePathAlias(QStringLiteral("0|2|x")), QString());
}

TEST_F(PathAliases, CachesFillOnFirstUseAndSettersReplaceThem)
{
    EXPECT_EQ(GetDesktopPath(), desktop);
    EXPECT_EQ(GetMyDocumentsPath(), documents);
    EXPECT_EQ(GetRecentPath(), QString());
    // The lookup returns the folder without a closing '/'; GetDesktopPath is what adds it.
    EXPECT_EQ(GetSpecialFolder(plat::SpecialFolder::Desktop), desktop.chopped(1));
    EXPECT_EQ(GetWindowsPath(), QStringLiteral("/usr/"));
    EXPECT_EQ(GetUserBasePath(), plat::DataHome());

    // A set text is kept as it stands; without its '/' it still matches whole names only.
    SetDesktopPath(QStringLiteral("/elsewhere/Desk"));
    EXPECT_EQ(GetDesktopPath(), QStringLiteral("/elsewhere/Desk"));
    EXPECT_EQ(EncodePathAlias(QStringLiteral("/elsewhere/Desk/x")), QStringLiteral("0|2|x"));
    EXPECT_EQ(EncodePathAlias(QStringLiteral("/elsewhere/Desktop/x")), QStringLiteral("0|0|/elsewhere/Desktop/x"));
    // Decoding supplies the '/' missing from the set text, so "/elsewhere/Desk" and "x" don't run
    // together as "Deskx".
    EXPECT_EQ(DecodePathAlias(QStringLiteral("0|2|x")), QStringLiteral("/elsewhere/Desk/x"));
    SetMyDocumentsPath(QStringLiteral("/docs/"));
    SetFavoritesPath(QStringLiteral("/fav/"));
    SetCookiesPath(QStringLiteral("/cookies/"));
    // None of these folders was created here: matching works on the text alone.
    EXPECT_EQ(EncodePathAlias(QStringLiteral("/docs/a")), QStringLiteral("0|4|a"));
    EXPECT_EQ(EncodePathAlias(QStringLiteral("/fav/a")), QStringLiteral("0|3|a"));
    EXPECT_EQ(EncodePathAlias(QStringLiteral("/cookies/a")), QStringLiteral("0|5|a"));
}

TEST_F(PathAliases, ClassifySpecialFolderTable)
{
    SeedFavouritesAndCookies();
    // Cookies are the difference from EncodePathAlias: that gives them "0|5|", while here they are
    // category 0 and the path stays whole.
    const struct {
        QString path;
        const char* category;
        QString rest;
    } cases[] = {
        {documents + QStringLiteral("letters/a.odt"), "4", QStringLiteral("letters/a.odt")},
        {desktop + QStringLiteral("f"), "2", QStringLiteral("f")},
        {favourites + QStringLiteral("site.url"), "3", QStringLiteral("site.url")},
        {cookies + QStringLiteral("c.txt"), "0", cookies + QStringLiteral("c.txt")},
        {desktop + QStringLiteral("x") + desktop, "2", QStringLiteral("x") + desktop},
        {desktop.toUpper() + QStringLiteral("f"), "0", desktop.toUpper() + QStringLiteral("f")},
        {QStringLiteral("/srv/f"), "0", QStringLiteral("/srv/f")},
    };
    for (const auto& c : cases) {
        // Works on a copy, since the call replaces the path with the remainder, which is then
        // compared.
        QString path = c.path;
        EXPECT_EQ(ClassifySpecialFolder(path), QLatin1String(c.category)) << c.path.toStdString();
        EXPECT_EQ(path, c.rest) << c.path.toStdString();
    }
}

TEST(SpecialFolderPrefixes, SplitAndPrefixTables)
{
    const struct {
        // Categories without a display name, negative ones included, give an empty prefix.
        int category;
        const char* prefix;
    } prefixes[] = {{2, "Bureau/"}, {3, "Favoris/"}, {4, "Mes Documents/"}, {0, ""}, {5, ""}, {-1, ""}};
    for (const auto& p : prefixes)
        EXPECT_EQ(SpecialFolderPrefix(p.category), QString::fromUtf8(p.prefix)) << p.category;

    // Splitting reverses SpecialFolderPrefix: "Mes Documents/a/b" gives "4" and "a/b". The prefix
    // needs its '/', its exact case and the first position, and one is removed per call.
    const struct {
        const char* path;
        const char* category;
        const char* rest;
    } cases[] = {
        {"Bureau/x", "2", "x"},
        {"Favoris/site.url", "3", "site.url"},
        {"Mes Documents/a/b", "4", "a/b"},
        {"Bureau/Favoris/x", "2", "Favoris/x"},   // the desktop's own folder named Favoris
        {"Favoris/Bureau/x", "3", "Bureau/x"},
        {"bureau/x", "0", "bureau/x"},
        {"Bureau", "0", "Bureau"},
        {"x/Bureau/y", "0", "x/Bureau/y"},
        {"", "0", ""},
    };
    for (const auto& c : cases) {
        QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(SplitSpecialFolder(path), QLatin1String(c.category)) << c.path;
        EXPECT_EQ(path, QString::fromUtf8(c.rest)) << c.path;
    }
}
