/*
 * Checks that secrets are masked before they reach a log, and that the process logger drops lines
 * above its level. MaskSecret judges a value by its key, while MaskSecretReply looks for such keys
 * in the lines of a whole reply.
 */
#include "base/Log.h"

#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskSecretTest, SecretsAreMasked)
{
    for (const char* key : {"proxypass", "certif_pass", "clef1", "clef2", "PHPSESSID", "phpsessid",
                            "CONF_NAV_PASSWORD", "password", "key_passphrase", "smtp_pwd", "cert_private", "vault_pass"})
        EXPECT_EQ(MaskSecret(QString::fromLatin1(key), QStringLiteral("s3cret")), "***") << key;
    // "clef" without its digit passes, as does an empty key.
    for (const char* key : {"proxyhost", "serial", "url_cgi_gonogo", "clef", ""})
        EXPECT_EQ(MaskSecret(QString::fromLatin1(key), QStringLiteral("v")), "v") << key;
}

TEST(MaskSecretTest, ReplyWithASecretLineIsMaskedWhole)
{
    // The key is the trimmed text before a line's first '=', so "message1=a=b password" stays
    // readable. A line with no key or no '=' doesn't count, and one secret key hides the whole
    // reply.
    const struct {
        const char* reply;
        bool masked;
    } cases[] = {
        {"result=1\nclef1=abc\n", true},
        {"result=1\r\ncert_private=-----BEGIN|x\r\n", true},
        {"result=1\n proxypass =p", true},
        {"result=1\nmessage1=a=b password\n", false},
        {"=clef1\nclef1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QString reply = QString::fromLatin1(c.reply);
        EXPECT_EQ(MaskSecretReply(reply), c.masked ? QStringLiteral("***") : reply) << c.reply;
    }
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
