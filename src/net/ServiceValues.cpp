#include "net/ServiceValues.h"

#include "base/Utils.h"
#include "net/ServiceAddress.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <limits>
#include <optional>

namespace {

constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin32 = std::numeric_limits<qint32>::min();
constexpr qint64 kMax32 = std::numeric_limits<qint32>::max();

enum class E_Form {
    Text,         // one line without control characters
    Address,      // an https address without blanks, handed to the HTTP client
    Identifier,   // the account's name: letters, digits, '-', '_', '.', never ".."
    Number,       // an integer from min to max; "" is the setting's "none"
    Flag,         // "0", "1" or "-1", as StringToBool reads it
    OptionalFlag, // "", "0" or "1": read by comparing with "1"
    DayFlags,     // "" or seven "0" or "1", Monday first
    Schedule,     // "" or seven "n" or "HHmm", Monday first
    Reports,      // "" or three flags and the digits of the fourth entry
    DriveKinds,   // "" or a comma list of drive kinds, each its number
    MailClients,  // the codes (digits) of the mail clients, commas between allowed
    ShortDate,    // "" or "dd/MM/yy HH:mm"
    ServiceDate,  // "" or "dd-MM-yyyy HH:mm:ss"
};

struct S_Rule {
    const char* key;
    E_Form form;
    qint64 min = 0;
    qint64 max = 0;
};

// Every setting a reply may set, with the form its readers read. A setting
// that no code reads yet takes the form of its meaning (flags default to "0"
// or "1"). Keys not named here take one line of text.
const S_Rule kRules[] = {
    {"url_homenews", E_Form::Address},
    {"url_cgi_gonogo", E_Form::Address},
    {"url_cgi_webservices", E_Form::Address},
    {"use_webservices", E_Form::Flag},
    {"url_stats", E_Form::Address},
    {"url_listevault", E_Form::Address},
    {"url_update", E_Form::Address},
    {"cron_config", E_Form::Number, kMin32, kMax32}, // minutes, in 32 bits
    {"last_backup", E_Form::ShortDate},
    {"next_backup", E_Form::ShortDate},
    {"serial", E_Form::Identifier},
    {"login", E_Form::Identifier},
    {"debug", E_Form::Flag},
    {"cron_getconfig", E_Form::Number, 0, std::numeric_limits<quint32>::max() / 60}, // minutes, as 32-bit seconds
    {"allowed_drive", E_Form::DriveKinds},
    {"maxsize", E_Form::Number, kMin64, kMax64}, // 0 or less: unlimited
    {"usedsize", E_Form::Number, 0, kMax64},
    {"allowed_mailers", E_Form::MailClients},
    {"novault", E_Form::Flag},
    {"home_infos_v2", E_Form::Flag},
    {"CONF_NAV_VERSIONNING", E_Form::Flag},
    {"CONF_NAV_CRON", E_Form::Flag},
    {"CONF_NAV_PASSWORD", E_Form::Flag},
    {"CONF_NAV_EMAIL", E_Form::Flag},
    {"CONF_NAV_SEL", E_Form::Flag},
    {"CONF_NAV_TMP", E_Form::Flag},
    {"selection_par_jour", E_Form::Flag},
    {"CONF_RAPPORT", E_Form::Flag},
    {"CONF_CRON_EXT_RETRY", E_Form::Flag},
    {"max_upload_bandwidth", E_Form::Number, kMin64, kMax64},
    {"maileur_origine", E_Form::Number, 0, kMax32}, // a mail client's code
    {"allowed_floppy", E_Form::Flag},
    {"cron_schedule", E_Form::Schedule},
    {"cron_shutdown", E_Form::DayFlags},
    {"cron_retry", E_Form::DayFlags},
    {"rapport", E_Form::Reports},
    {"numversions", E_Form::Number, 0, kMax32},
    {"versioning", E_Form::Flag},
    {"send_log", E_Form::OptionalFlag},
    {"system_date", E_Form::ServiceDate},
    {"backup_threads", E_Form::Number, kMin32, kMax32},
};

constexpr int kDays = 7;
constexpr int kReportEntries = 4;

bool IsText(const QString& value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7F)
            return false;
    }
    return true;
}

bool IsAddress(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool IsIdentifier(const QString& value)
{
    return IsPlainName(value) && !value.contains(QLatin1String(".."));
}

bool IsDigits(const QString& value)
{
    return !value.isEmpty() && IsInteger(value) && !value.startsWith(QLatin1Char('-'));
}

bool IsFlag(const QString& value)
{
    return value == QLatin1String("0") || value == QLatin1String("1") || value == QLatin1String("-1");
}

bool IsNumberIn(const QString& value, qint64 min, qint64 max)
{
    if (value.isEmpty())
        return true;
    if (!IsInteger(value))
        return false;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok, 10);
    return ok && number >= min && number <= max;
}

// True when the value splits as its readers split it (at ',') into `count`
// entries (any number for 0) that each pass `test`.
template <typename Test>
bool IsListOf(const QString& value, int count, Test test)
{
    const QStringList entries = SplitEscaped(value, QLatin1Char(','));
    if (count > 0 && entries.size() != count)
        return false;
    for (const QString& entry : entries) {
        if (!test(entry))
            return false;
    }
    return true;
}

bool IsScheduleEntry(const QString& entry)
{
    return entry == QLatin1String("n")
           || (entry.size() == 4 && QTime::fromString(entry, QStringLiteral("HHmm")).isValid());
}

bool IsReports(const QString& value)
{
    const QStringList entries = SplitEscaped(value, QLatin1Char(','));
    if (entries.size() != kReportEntries || !IsDigits(entries.last()))
        return false;
    for (int i = 0; i < kReportEntries - 1; ++i) {
        if (!IsFlag(entries[i]))
            return false;
    }
    return true;
}

bool IsMailClients(const QString& value)
{
    for (const QChar c : value) {
        if (!c.isDigit() && c != QLatin1Char(','))
            return false;
    }
    return true;
}

// A date and a time, one blank between them.
bool IsDateTime(const QString& value, const QString& dateFormat, const QString& timeFormat)
{
    const QStringList parts = value.split(QLatin1Char(' '));
    return parts.size() == 2 && QDate::fromString(parts[0], dateFormat).isValid()
           && QTime::fromString(parts[1], timeFormat).isValid();
}

bool Fits(const S_Rule& rule, const QString& value)
{
    switch (rule.form) {
    case E_Form::Text:
        return IsText(value);
    case E_Form::Address:
        return IsAddress(value) && IsHttpsAddress(value);
    case E_Form::Identifier:
        return IsIdentifier(value);
    case E_Form::Number:
        return IsNumberIn(value, rule.min, rule.max);
    case E_Form::Flag:
        return IsFlag(value);
    case E_Form::OptionalFlag:
        return value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("1");
    case E_Form::DayFlags:
        return value.isEmpty() || IsListOf(value, kDays, [](const QString& entry) {
                   return entry == QLatin1String("0") || entry == QLatin1String("1");
               });
    case E_Form::Schedule:
        return value.isEmpty() || IsListOf(value, kDays, IsScheduleEntry);
    case E_Form::Reports:
        return value.isEmpty() || IsReports(value);
    case E_Form::DriveKinds:
        return value.isEmpty() || IsListOf(value, 0, IsDigits);
    case E_Form::MailClients:
        return IsMailClients(value);
    case E_Form::ShortDate:
        return value.isEmpty() || IsDateTime(value, QStringLiteral("dd/MM/yy"), QStringLiteral("HH:mm"));
    case E_Form::ServiceDate:
        return value.isEmpty() || IsDateTime(value, QStringLiteral("dd-MM-yyyy"), QStringLiteral("HH:mm:ss"));
    }
    return false;
}

} // namespace

bool IsReadableServiceValue(const QString& key, const QString& value)
{
    for (const S_Rule& rule : kRules) {
        if (key == QLatin1String(rule.key))
            return Fits(rule, value);
    }
    return IsText(value);
}
