/*
 * Builds random listing text from one seeded generator, so a seed repeats its lines within one
 * build. Listing chooses between file, mail and short lines, and those draw their fields from the
 * smaller makers. The value sets are small, so equal keys come up often and ties get tested.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <random>

// Random listing lines for the order checks and the compare's property test.
struct ListingLineMaker {
    enum Alphabet { Ascii, Latin1, Bmp };

    explicit ListingLineMaker(unsigned seed, Alphabet alphabet = Bmp) : rng(seed), alphabet(alphabet) {}

    std::mt19937 rng;
    Alphabet alphabet;
    bool escapes = false;  // "||" inside paths

    // Gives 0 to n - 1. n must be above 0, as a remainder by zero is undefined. Each call advances
    // rng, so an added draw changes what follows for a seed.
    int Pick(int n) { return int(rng() % unsigned(n)); }
    template <typename T>
    T Pick(std::initializer_list<T> items) { return *(items.begin() + Pick(int(items.size()))); }

    QString Segment()
    {
        // "B" and "b" tie once case is folded, and "[" lies between "Z" and "a", so its place
        // depends on the case folded to.
        static const char* ascii[] = {"a", "B", "b", "Docs", "docs", "x_y", "Z", "[", "~"};
        static const char* latin1[] = {"\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9", "\xc3\xa0", "\xc3\x80", "\xc3\x9f"};
        static const char* bmp[] = {"\xe4\xb8\xad", "\xef\xbd\x97", "\xe2\x82\xac", "\xce\xa9"};
        const int r = Pick(10);
        QString s;
        if (alphabet >= Latin1 && r == 0)
            s = QString::fromUtf8(latin1[Pick(5)]);
        else if (alphabet == Bmp && r == 1)
            s = QString::fromUtf8(bmp[Pick(4)]);
        else
            s = QString::fromLatin1(ascii[Pick(9)]);
        // One segment in eight is doubled around the bars: "a" becomes "a||a".
        if (escapes && Pick(8) == 0)
            s += QStringLiteral("||") + s;
        return s;
    }

    QString Path()
    {
        QString p = Pick(2) ? QStringLiteral("C:/") : QString();
        const int depth = 1 + Pick(3);
        for (int i = 0; i < depth; ++i)
            p += (i ? QStringLiteral("/") : QString()) + Segment();
        return p;
    }

    QString Date() { return QStringLiteral("2008-0%1-0%2 10:00:00").arg(1 + Pick(3)).arg(1 + Pick(3)); }
    // As text these order 100, 5, 99; as numbers 5, 99, 100.
    QString Size() { return Pick({QStringLiteral("100"), QStringLiteral("99"), QStringLiteral("5")}); }

    // A file line of 11 fields.
    QString FileLine(const QString& category, const QString& path, const QString& date, const QString& size = QString())
    {
        // arg fills the lowest markers left, so a category or path holding its own "%1" would be
        // filled by the later calls.
        return QStringLiteral("0|%1|%2|ref%3|%4|x|y|z|%5|%6|2\n")
            .arg(category, path)
            .arg(Pick(1000))
            .arg(size.isEmpty() ? Size() : size, Pick(2) ? QStringLiteral("1") : QStringLiteral("0"), date);
    }
    QString FileLine() { return FileLine(Pick({"0", "2", "3", "4"}), Path(), Date()); }

    // A mail line of 14 fields.
    QString MailLine()
    {
        return QStringLiteral("1|%1|%2|%3|%4|%5|%6|0|mref%7|a|b|1|c|2\n")
            .arg(Pick({"5", "7", "8"}), Segment(), Size(), Segment(), Segment(), Date())
            .arg(Pick(1000));
    }

    QString ShortLine() { return Pick({QStringLiteral("0|0|short\n"), QStringLiteral("garbage\n"), QStringLiteral("1|8|f|1\n")}); }

    // Lines of 11 and 14 fields; with `odd`, also short lines and backslashes.
    QByteArray Listing(int lines, bool odd)
    {
        QString text;
        for (int i = 0; i < lines; ++i) {
            const int r = Pick(10);
            if (odd && r == 0)
                text += ShortLine();
            else if (r < 3)
                text += MailLine();
            else
                text += FileLine();
            // Goes in before the final LF, so a file line then ends in "|2\sub".
            if (odd && Pick(20) == 0)
                text.insert(text.size() - 1, QStringLiteral("\\sub"));
        }
        return text.toUtf8();
    }
};
