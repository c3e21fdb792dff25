#include "net/ServiceReply.h"

#include "base/ConfigFile.h"
#include "base/CoreDefaults.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "net/ServiceValues.h"
#include "platform/Clock.h"

#include <limits>
#include <optional>

namespace {

const QString kWhere = QStringLiteral("C_RJBackNet::go() > ");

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
        if (IsServiceSettableKey(key) && IsReadableServiceValue(key, value))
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
                       + QStringLiteral(", the service sent: \"") + LogHead(reply, kHeadLength)
                       + QLatin1Char('"'));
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
