#include "net/ServiceReply.h"

#include "base/ConfigFile.h"
#include "base/CoreDefaults.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "net/ServiceAddress.h"
#include "platform/Clock.h"

#include <limits>
#include <optional>

namespace {

const QString kWhere = QStringLiteral("C_RJBackNet::go() > ");

constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin32 = std::numeric_limits<qint32>::min();
constexpr qint64 kMax32 = std::numeric_limits<qint32>::max();

// The settings the program reads as numbers, with the range their readers
// take. An empty value is the setting's own "none" (no quota sent yet, no
// backup planned) and stays allowed.
struct S_RJNumberSetting {
    const char* key;
    qint64 min;
    qint64 max;
};
const S_RJNumberSetting kNumberSettings[] = {
    {"maxsize", kMin64, kMax64}, // 0 or less: unlimited
    {"usedsize", 0, kMax64},
    {"numversions", 0, kMax32},
    {"cron_config", kMin32, kMax32},                                 // minutes, in 32 bits
    {"cron_getconfig", 0, std::numeric_limits<quint32>::max() / 60}, // minutes, as 32-bit seconds
    {"max_upload_bandwidth", kMin64, kMax64},
    {"backup_threads", kMin32, kMax32},
};

// The account's identifier names the account to the service and the problem
// reports: it never carries a path.
const char* const kIdentifierSettings[] = {"serial", "login"};

// How much of a text that is no reply the log shows.
constexpr int kHeadLength = 40;

// An integer that fits in 64 bits; none for anything else.
std::optional<qint64> ReadNumber(const QString& value)
{
    if (!IsInteger(value))
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

bool IsIdentifier(const QString& value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                             || u == u'-' || u == u'_' || u == u'.';
        if (!allowed)
            return false;
    }
    return !value.contains(QLatin1String(".."));
}

// Whether the program can read, or may call, the value the service gives a
// setting.
bool IsReadableValue(const QString& key, const QString& value)
{
    // A line break (an empty line joins two lines) could not be saved.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false;
    if (IsAddressSetting(key))
        return IsHttpsAddress(value);
    for (const S_RJNumberSetting& setting : kNumberSettings) {
        if (key != QLatin1String(setting.key))
            continue;
        if (value.isEmpty())
            return true;
        const std::optional<qint64> number = ReadNumber(value);
        return number && *number >= setting.min && *number <= setting.max;
    }
    for (const char* identifier : kIdentifierSettings) {
        if (key == QLatin1String(identifier))
            return IsIdentifier(value);
    }
    return true;
}

// The command script answers lines of text: an empty body, a page (HTML or
// XML) or binary data is something else in its place, such as the error page
// of a front end.
bool IsScriptText(const QString& reply)
{
    QChar first;
    for (const QChar c : reply) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n')
            return false;
        if (first.isNull() && u != u' ' && u != u'\t' && u != u'\r' && u != u'\n')
            first = c;
    }
    return !first.isNull() && first != QLatin1Char('<');
}

// A line with the value of a secret key hidden, whatever bytes come before
// the key's name.
QString MaskedLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    for (qsizetype from = 0; from < eq; ++from) {
        if (MaskSecret(line.mid(from, eq - from), QStringLiteral("x")) != QLatin1String("x"))
            return line.left(eq + 1) + QStringLiteral("***");
    }
    return line;
}

// The start of a text as one log line shows it: secrets masked, control and
// non-ASCII characters written as escapes.
QString PrintableHead(const QString& reply)
{
    QStringList lines = reply.left(kHeadLength).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = MaskedLine(line);
    QString head;
    for (const QChar c : lines.join(QLatin1Char('\n'))) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            head += QLatin1String("\\n");
        else if (u == u'\r')
            head += QLatin1String("\\r");
        else if (u == u'\t')
            head += QLatin1String("\\t");
        else if (u < 0x20 || u > 0x7E)
            head += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            head += c;
    }
    if (reply.size() > kHeadLength)
        head += QLatin1String("...");
    return head;
}

// The text of a certificate line: the whole raw line, so that '=' inside it
// stays as it is, without its key, with '|' standing for a line break.
void TakeCertificate(const QString& line, const QString& key, const QString& value, const QString& fileName,
                     const S_RJServiceReplyContext& context)
{
    if (value.size() <= 30)
        return;
    QString text = line.mid(key.size() + 1);
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    context.certificates.WriteCertificate(fileName, text);
}

int NegatedCode(const QString& value)
{
    bool ok = false;
    const qlonglong code = value.toLongLong(&ok);
    if (!ok || code < -std::numeric_limits<int>::max() || code > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(-code);
}

int ResultValue(const QString& value)
{
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : 0;
}

void ApplyLine(QString line, const S_RJServiceReplyContext& context, S_RJServiceReplyOutcome& outcome)
{
    StripTrailingNewlines(line);
    const QStringList items = SplitEscaped(line, QLatin1Char('='));
    if (items.size() < 2)
        return;
    const QString& key = items[0];
    const QString& value = items[1];
    const bool integer = IsInteger(value);

    if (key == QLatin1String("result"))
        outcome.result = integer ? ResultValue(value) : 0;
    if (key == QLatin1String("action") && integer)
        outcome.action = value;
    if (key == QLatin1String("error") || key == QLatin1String("error2"))
        LogText(1, QStringLiteral("-Error-Erreur : ") + value);
    if (key == QLatin1String("error_code") && integer)
        outcome.result = NegatedCode(value);
    if (key == QLatin1String("message1"))
        outcome.message1 = value;
    if (key == QLatin1String("message3"))
        outcome.message3 = value;
    if (context.store.Contains(key)) {
        // The runs delete the temporary folder; start-up and the proxy stay the user's.
        if (IsServiceSettableKey(key) && IsReadableValue(key, value))
            context.store.Set(key, value);
        else
            LogText(1, QStringLiteral("-Error-") + kWhere + QStringLiteral("refused service setting ") + key);
    }
    if (key == QLatin1String("cert_public"))
        TakeCertificate(line, key, value, QStringLiteral("user_pub.pem"), context);
    if (key == QLatin1String("cert_private"))
        TakeCertificate(line, key, value, QStringLiteral("user_priv.pem"), context);
    if (key == QLatin1String("crc_stats") && value != context.localLogsCrc)
        outcome.fetchLogs = true;
    if (key == QLatin1String("max_upload_bandwidth")) {
        if (const std::optional<qint64> cap = ReadNumber(value))
            outcome.bandwidthCap = static_cast<double>(*cap);
    }
}

} // namespace

S_RJServiceReplyOutcome ApplyServiceReply(const QString& reply, const S_RJServiceReplyContext& context)
{
    S_RJServiceReplyOutcome outcome;
    if (!IsScriptText(reply)) {
        LogText(1, QStringLiteral("-Error-") + kWhere + QStringLiteral("no reply to ") + context.command
                       + QStringLiteral(", the service sent: \"") + PrintableHead(reply) + QLatin1Char('"'));
        return outcome;
    }
    outcome.isReply = true;
    context.store.Set(QStringLiteral("last-seen"), plat::Now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    for (const QString& line : SplitEscaped(reply, QLatin1Char('\n'))) {
        ApplyLine(line, context, outcome);
        if (context.store.Get(QStringLiteral("usedsize")).isEmpty())
            context.store.Set(QStringLiteral("usedsize"), QStringLiteral("0"));
    }
    return outcome;
}
