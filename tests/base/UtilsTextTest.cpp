/*
 * Checks the helpers that split, convert, trim and format text and take paths apart, mostly as
 * pairs of input and exact result. The calls need no files, clock or set-up, and no state passes
 * from one test to another. The rows that matter most are the borders: empty text, repeated
 * separators, values just past a unit limit, and paths that mix both kinds of slash.
 */
#include "base/Utils.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitEscapedTest, TableOfCases)
{
    // A doubled separator stands for the character itself and a single one ends the item, read
    // from left to right. In "a|||" the first two give a literal "|" and the third ends the item,
    // leaving "a|" and an empty last item.
    struct Case {
        const char* text;
        QStringList items;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a|", {"a", ""}},
        {"|a", {"", "a"}},
        {"a||b", {"a|b"}},
        {"a|||", {"a|", ""}},
        {"a|b|", {"a", "b", ""}},
        {"||", {"|"}},
        {"|||", {"|", ""}},
        {"x||y|z||", {"x|y", "z|"}},
        {"ab|cd||ef|g", {"ab", "cd|ef", "g"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitEscaped(QString::fromUtf8(c.text), QLatin1Char('|')), c.items) << c.text;
    // The separator is a parameter, and doubling works for it in the same way: "v==w" becomes
    // "v=w".
    EXPECT_EQ(SplitEscaped(QStringLiteral("k=v==w"), QLatin1Char('=')), QStringList({"k", "v=w"}));
}

TEST(TextUtilsTest, IntegersAndBooleans)
{
    // The form is an optional minus and at least one digit; leading zeros pass, but a plus sign or
    // a space does not.
    for (const char* yes : {"0", "-0", "007", "123", "-9223372036854775808"})
        EXPECT_TRUE(IsInteger(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", "-", "+1", " 1", "1 ", "1.5", "--1", "1-", "a"})
        EXPECT_FALSE(IsInteger(QString::fromLatin1(no))) << no;

    EXPECT_TRUE(StringToBool(QStringLiteral("1")));
    EXPECT_TRUE(StringToBool(QStringLiteral("-1")));
    // Only "1" and "-1" count as true. Words and other numbers are false, and the text is not
    // trimmed first.
    for (const char* no : {"", "0", "true", "yes", " 1", "1 ", "2", "01"})
        EXPECT_FALSE(StringToBool(QString::fromLatin1(no))) << no;
    EXPECT_EQ(BoolToString(true), "1");
    EXPECT_EQ(BoolToString(false), "0");

    EXPECT_EQ(StringToInt64(QString()), 0);
    EXPECT_EQ(StringToInt64(QStringLiteral("abc")), 0);
    // Digits followed by other characters give 0, not the leading 12. As "0" gives the same
    // result, IsInteger is needed to tell them apart.
    EXPECT_EQ(StringToInt64(QStringLiteral("12x")), 0);
    EXPECT_EQ(StringToInt64(QStringLiteral("-42")), -42);
    EXPECT_EQ(StringToInt64(QStringLiteral("9223372036854775807")), Q_INT64_C(9223372036854775807));
    // The lowest value is written as a difference because its digits without the minus do not fit
    // into a signed 64-bit literal.
    EXPECT_EQ(Int64ToString(Q_INT64_C(-9223372036854775807) - 1), "-9223372036854775808");
}

TEST(TextUtilsTest, TrimStripChopReplace)
{
    // Only the space character is trimmed, so the tab stops the work from the right and stays.
    EXPECT_EQ(TrimSpaces(QStringLiteral("  a b \t ")), "a b \t");
    EXPECT_EQ(TrimSpaces(QStringLiteral("\n a ")), "\n a");
    EXPECT_EQ(TrimSpaces(QStringLiteral("   ")), "");

    // The text is changed in place and also returned, which is why both are checked. Any mix of \r
    // and \n at the end goes.
    QString text = QStringLiteral("line\r\n\n\r");
    EXPECT_EQ(StripTrailingNewlines(text), "line");
    EXPECT_EQ(text, "line");
    QString inner = QStringLiteral("a\nb");
    EXPECT_EQ(StripTrailingNewlines(inner), "a\nb");

    // The suffix is taken off as often as it occurs at the end, and case counts.
    EXPECT_EQ(ChopSuffix(QStringLiteral("/a//"), QStringLiteral("/")), "/a");
    EXPECT_EQ(ChopSuffix(QStringLiteral("x.tmp.tmp"), QStringLiteral(".tmp")), "x");
    EXPECT_EQ(ChopSuffix(QStringLiteral("x.TMP"), QStringLiteral(".tmp")), "x.TMP");

    // Inserted text is not searched again; otherwise replacing "." by ".." would never end.
    EXPECT_EQ(ReplaceAll(QStringLiteral("a.b.c"), QStringLiteral("."), QStringLiteral("..")), "a..b..c");
    EXPECT_EQ(ReplaceAll(QStringLiteral("Aa"), QStringLiteral("a"), QStringLiteral("")), "A");
}

TEST(TextUtilsTest, NulTerminatedCopies)
{
    const QString text = QStringLiteral("é€x");
    const auto utf8 = NewUtf8String(text);
    EXPECT_STREQ(utf8.get(), "\xc3\xa9\xe2\x82\xac" "x");
    const auto latin1 = NewAsciiString(text);
    // Characters outside Latin-1 become "?", one byte each, so this copy is shorter than the UTF-8
    // one.
    EXPECT_STREQ(latin1.get(), "\xe9?x");
    // An empty text gives a pointer to an empty string, not a null pointer.
    EXPECT_STREQ(NewAsciiString(QString()).get(), "");
}

TEST(FormatByteSizeTest, TableOfCases)
{
    // The unit changes above a power of ten, but the divisor is a power of two: 1000 stays in
    // bytes, while 1001 / 1024 gives 0.978. There is no unit after Go, so 2^40 / 2^30 = 1024 comes
    // out in three digits as 1.02e+03.
    struct Case {
        qint64 count;
        const char* text;
    } cases[] = {
        {0, "0 o"},
        {1000, "1000 o"},
        {1001, "0.978 Ko"},
        {1000001, "0.954 Mo"},
        {1500000, "1.43 Mo"},
        {1000000001, "0.931 Go"},
        {5000000000LL, "4.66 Go"},
        {1LL << 40, "1.02e+03 Go"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatByteSize(c.count), QString::fromUtf8(c.text)) << c.count;

    C_RJDisplayLabels english;
    english.byteUnit = QStringLiteral("B");
    english.kiloUnit = QStringLiteral("KB");
    // Each figure chooses its unit by itself: 12 stays in bytes and 2048 / 1024 gives 2.
    EXPECT_EQ(FormatByteSizePair(12, 2048, english), "12 B / 2 KB");
}

TEST(PathUtilsTest, EnsureTrailingSlash)
{
    // A path that already ends in "/" is left exactly as it is, which is why "C:\\x/" keeps its
    // backslash. The others are cleaned first: backslashes turned, dots and double slashes
    // resolved. An empty path becomes the root "/".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a/../b", "/b/"},
        {"/a//b", "/a/b/"},
        {"x\\y", "x/y/"},
        {"/a/", "/a/"},
        {"", "/"},
        {"C:\\a\\..\\b", "C:/b/"},
        {"C:\\x/", "C:\\x/"},
        {"/a/./b", "/a/b/"},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        QString path = QString::fromLatin1(c.in);
        EnsureTrailingSlash(path);
        EXPECT_EQ(path, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(PathUtilsTest, Pieces)
{
    EXPECT_EQ(GetDirPart(QStringLiteral("/a/b/f.txt")), "/a/b/");
    EXPECT_EQ(GetDirPart(QStringLiteral("C:\\dir\\f")), "C:\\dir\\");
    EXPECT_EQ(GetDirPart(QStringLiteral("f.txt")), "");
    // The last separator of either kind marks the cut, and the text before it keeps its own
    // slashes.
    EXPECT_EQ(GetDirPart(QStringLiteral("a\\b/c")), "a\\b/");
    EXPECT_EQ(GetNamePart(QStringLiteral("/a/b/f.txt")), "f.txt");
    EXPECT_EQ(GetNamePart(QStringLiteral("/a/b/")), "");
    // Without a separator both parts are empty, so a bare file name is not returned as a name.
    EXPECT_EQ(GetNamePart(QStringLiteral("f.txt")), "");
    EXPECT_EQ(GetNamePart(QStringLiteral("C:\\dir\\f")), "f");
    // Only the text after the last dot counts as the extension.
    EXPECT_EQ(GetFileExtension(QStringLiteral("/a/f.tar.gz")), "gz");
    EXPECT_EQ(GetFileExtension(QStringLiteral("/a/f")), "");
}

} // namespace
