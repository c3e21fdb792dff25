/*
 * Keeps the process's logger in one atomic pointer and passes it the lines its level admits;
 * without a logger they are dropped. The platform layer is given the same two functions, so its
 * lines meet the same test. The other functions prepare text for log lines: all masking rests on
 * the key rules of MaskSecret, and LogHead adds the escapes that keep foreign text on one line.
 */
#include "base/Log.h"

#include "base/Reporting.h"
#include "platform/LogHook.h"

#include <QList>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <cstring>

namespace {
std::atomic<I_RJReportManager*> g_logger{nullptr};
}

void SetProcessLogger(I_RJReportManager* logger)
{
    // Pairs with the acquire in ProcessLogger: a thread that sees the pointer also sees the logger
    // as it was set up before this call.
    g_logger.store(logger, std::memory_order_release);
    // The platform layer logs through the same logger.
    plat::SetLogHook(logger ? &LogEnabled : nullptr, logger ? &LogText : nullptr);
}

I_RJReportManager* ProcessLogger()
{
    return g_logger.load(std::memory_order_acquire);
}

bool LogEnabled(int level)
{
    I_RJReportManager* logger = ProcessLogger();
    return logger && logger->GetLevel() >= level;
}

void LogText(int level, const QString& text)
{
    // The pointer is read once, so detaching between the test and the call cannot make it null
    // here. The logger object must still outlive calls already under way.
    I_RJReportManager* logger = ProcessLogger();
    if (logger && logger->GetLevel() >= level)
        logger->Log(text, level);
}

QString MaskSecret(const QString& key, const QString& value)
{
    static const char* const secretKeys[] = {"proxypass", "certif_pass", "clef1", "clef2", "PHPSESSID",
                                               "cert_private"};
    // These names must match the whole key, in either case: "CLEF1" is hidden, "clef10" is not.
    for (const char* secret : secretKeys) {
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return QStringLiteral("***");
    }
    // Any other password or pass phrase, whatever its key's spelling.
    static const char* const secretParts[] = {"pass", "pwd", "phrase"};
    // A part counts anywhere in the key, so a harmless "compass" is hidden too.
    for (const char* part : secretParts) {
        if (key.contains(QLatin1String(part), Qt::CaseInsensitive))
            return QStringLiteral("***");
    }
    return value;
}

QString MaskSecretReply(const QString& reply)
{
    for (const QStringView line : QStringView(reply).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        // "x" is a probe: it comes back unchanged unless the key is secret.
        if (MaskSecret(key, QStringLiteral("x")) != QLatin1String("x"))
            return QStringLiteral("***");
    }
    return reply;
}

namespace {

// A line with the value of a secret key hidden, whatever bytes come before
// the key's name.
QString MaskedLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Each ending of the text before '=' is tried as the key, so in "##clef1=abc" the third try
    // finds "clef1" and the line becomes "##clef1=***". Without '=', eq is -1 and the loop does
    // not run.
    for (qsizetype from = 0; from < eq; ++from) {
        if (MaskSecret(line.mid(from, eq - from), QStringLiteral("x")) != QLatin1String("x"))
            return line.left(eq + 1) + QStringLiteral("***");
    }
    return line;
}

} // namespace

QString LogHead(const QString& text, qsizetype length)
{
    // The text is cut before it is masked, so `length` counts characters of the original; the
    // result can be longer through escapes.
    QStringList lines = text.left(length).split(QLatin1Char('\n'));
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
    if (text.size() > length)
        head += QLatin1String("...");
    return head;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString SystemReasonTail(int error)
{
    return QStringLiteral(" (") + SystemReason(error) + QLatin1Char(')');
}
