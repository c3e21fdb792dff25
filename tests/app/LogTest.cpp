/*
 * Checks that a value is masked according to the name of its key, and that a log line is kept only
 * when a logger exists and its level allows it.
 */
#include "app/Log.h"

#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskSecretTest, SecretsAreMasked)
{
    // Keys match in either case, as PHPSESSID and phpsessid show, while "clef" without a digit
    // stays readable.
    for (const char* key : {"proxypass", "certif_pass", "clef1", "clef2", "PHPSESSID", "phpsessid",
                            "CONF_NAV_PASSWORD", "password", "key_passphrase", "smtp_pwd"})
        EXPECT_EQ(MaskSecret(QString::fromLatin1(key), QStringLiteral("s3cret")), "***") << key;
    for (const char* key : {"proxyhost", "serial", "url_cgi_gonogo", "clef", ""})
        EXPECT_EQ(MaskSecret(QString::fromLatin1(key), QStringLiteral("v")), "v") << key;
}

TEST(ProcessLoggerTest, LevelGatesLines)
{
    EXPECT_FALSE(LogEnabled(1));
    LogText(1, QStringLiteral("dropped"));   // no logger: nothing happens
    RecordingLogger logger(2);
    EXPECT_TRUE(LogEnabled(2));
    EXPECT_FALSE(LogEnabled(3));
    LogText(3, QStringLiteral("detail"));
    LogText(2, QStringLiteral("normal"));
    EXPECT_EQ(logger.Lines(), QStringList({"normal"}));
}

} // namespace
