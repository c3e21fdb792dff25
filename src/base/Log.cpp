#include "base/Log.h"

#include "base/Reporting.h"
#include "platform/LogHook.h"

#include <QList>
#include <QStringView>

#include <atomic>
#include <cstring>

namespace {
std::atomic<I_RJReportManager*> g_logger{nullptr};
}

void SetProcessLogger(I_RJReportManager* logger)
{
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
    I_RJReportManager* logger = ProcessLogger();
    if (logger && logger->GetLevel() >= level)
        logger->Log(text, level);
}

QString MaskSecret(const QString& key, const QString& value)
{
    static const char* const secretKeys[] = {"proxypass", "certif_pass", "clef1", "clef2", "PHPSESSID",
                                               "cert_private"};
    for (const char* secret : secretKeys) {
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return QStringLiteral("***");
    }
    // Any other password or pass phrase, whatever its key's spelling.
    static const char* const secretParts[] = {"pass", "pwd", "phrase"};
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
        if (MaskSecret(key, QStringLiteral("x")) != QLatin1String("x"))
            return QStringLiteral("***");
    }
    return reply;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString SystemReasonTail(int error)
{
    return QStringLiteral(" (") + SystemReason(error) + QLatin1Char(')');
}
