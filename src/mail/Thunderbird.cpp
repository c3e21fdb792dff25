/*
 * Reads a mail date by cutting it into blank-separated fields. ParseDate drops the weekday, takes
 * day, month, year and time in turn with takeToken, and lets QDate and QTime judge the numbers.
 * Missing or unreadable fields mostly fall back to defaults, while impossible values give the
 * fixed failure date.
 */
#include "mail/Thunderbird.h"

#include "base/Utils.h"

namespace {

// The text before the first blank of `rest`, which goes on after that blank;
// all of it when there is no blank.
QString takeToken(QString& rest)
{
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    // "3 Jun 2008" gives "3" and leaves "Jun 2008".
    QString token = blank < 0 ? rest : rest.left(blank);
    rest = blank < 0 ? QString() : rest.mid(blank + 1);
    return token;
}

int monthNumber(const QString& token)
{
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const QString upper = token.toUpper();
    for (int m = 0; m < 12; ++m) {
        if (upper == QLatin1String(months[m]))
            return m + 1;
    }
    return 1;
}

int yearNumber(const QString& token)
{
    if (!IsInteger(token))
        return 1970;
    bool ok = false;
    const int year = token.toInt(&ok);
    // QDate has no year 0, so ParseDate ends with its failure date.
    if (!ok)
        return 0;   // out of range: no valid date
    // 8 gives 2008, 79 gives 2079, 80 gives 1980, and 108 stays as it is.
    if (year < 80)
        return year + 2000;
    return year < 100 ? year + 1900 : year;
}

} // namespace

QDateTime C_RJThunderbird::ParseDate(const QString& text)
{
    static const QDateTime kFailure(QDate(1970, 1, 1), QTime(0, 0, 0), Qt::UTC);
    QString rest = text;
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma >= 0)
        rest = rest.mid(comma + 1);
    rest = TrimSpaces(rest);

    const QString dayToken = takeToken(rest);
    const QString monthToken = takeToken(rest);
    const QString yearToken = takeToken(rest);
    QString time = takeToken(rest);

    bool ok = true;
    // A day that is no number counts as 1; one too large for an int fails.
    const int day = IsInteger(dayToken) ? dayToken.toInt(&ok) : 1;
    if (!ok)
        return kFailure;
    // "9:05:07" has seven characters, so it is read as midnight.
    if (time.size() < 8)
        time = QStringLiteral("00:00:00");
    const QDate date(yearNumber(yearToken), monthNumber(monthToken), day);
    // Read by position: "14:05:09" gives 14, 5 and 9, whatever characters stand between the pairs.
    const QTime clock(time.mid(0, 2).toInt(), time.mid(3, 2).toInt(), time.mid(6, 2).toInt());
    if (!date.isValid() || !clock.isValid())
        return kFailure;
    return QDateTime(date, clock, Qt::UTC);
}
