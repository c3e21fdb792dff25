/*
 * Checks how the GUI password is hashed and verified. One test pins the layout of a hash and its
 * changing salt; the other runs a table of stored and typed values through Check. Each row also
 * states whether a replacement hash is handed back and whether an error is logged.
 */
#include "gui/GuiPassword.h"

#include "support/RecordingSink.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(GuiPassword, HashHasItsFormatAndAFreshSalt)
{
    const QString first = C_RJGuiPassword::Hash("a");
    const QString second = C_RJGuiPassword::Hash("a");
    // Four parts split by '$': scheme, iterations, 32 hex digits (16 bytes) of salt and 64 (32
    // bytes) of hash, the length of a SHA-256 output. The pattern takes any iteration count; the
    // next check but one pins it to 100000.
    const QRegularExpression format("^pbkdf2-sha256\\$[0-9]+\\$[0-9a-f]{32}\\$[0-9a-f]{64}$");
    EXPECT_TRUE(format.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(first.startsWith("pbkdf2-sha256$100000$"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(C_RJGuiPassword::Check(second, "a"));
}

TEST(GuiPassword, CheckAcceptsOnlyTheRightText)
{
    RecordingLogger log(2);
    const QString hashOfA = C_RJGuiPassword::Hash("a");
    const QString hashOfAccented = C_RJGuiPassword::Hash(QString::fromUtf8("mot de passe \xc3\xa9t\xc3\xa9"));
    // Both have the right length and lower-case digits, so a malformed row built on them fails for
    // the one part it spoils.
    const QString salt(32, '0');
    const QString hash(64, '1');
    const struct {
        const char* name;
        QString stored;
        const char* typed;
        bool matches;
        bool rehashed;
        bool malformed;
    } cases[] = {
        {"no password, nothing typed", "", "", true, false, false},
        {"no password, something typed", "", "x", false, false, false},
        {"hash, right text", hashOfA, "a", true, false, false},
        {"hash, wrong text", hashOfA, "b", false, false, false},
        {"hash, empty text", hashOfA, "", false, false, false},
        {"hash of an accented text", hashOfAccented, "mot de passe \xc3\xa9t\xc3\xa9", true, false, false},
        {"clear value, right text", "a", "a", true, true, false},
        {"clear value, wrong text", "a", "b", false, false, false},
        {"clear value, longer text", "a", "aa", false, false, false},
        {"bad hex", "pbkdf2-sha256$1000$" + QString(31, '0') + "g$" + hash, "a", false, false, true},
        {"upper-case hex", "pbkdf2-sha256$1000$" + QString(32, 'A') + "$" + hash, "a", false, false, true},
        {"short hash", "pbkdf2-sha256$1000$" + salt + "$" + QString(62, '1'), "a", false, false, true},
        {"no iterations", "pbkdf2-sha256$0$" + salt + "$" + hash, "a", false, false, true},
        {"too many iterations", "pbkdf2-sha256$10000001$" + salt + "$" + hash, "a", false, false, true},
        {"iterations not a number", "pbkdf2-sha256$-5$" + salt + "$" + hash, "a", false, false, true},
        {"a part missing", "pbkdf2-sha256$1000$" + salt, "a", false, false, true},
        {"a part more", "pbkdf2-sha256$1000$" + salt + "$" + hash + "$", "a", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One logger serves all rows, so the lines already there are counted and only those this
        // row adds are compared.
        const qsizetype logged = log.Lines().size();
        // A marker that shows whether Check wrote to its output: it may do so only when a clear
        // value matched.
        QString rehashed = "untouched";
        EXPECT_EQ(C_RJGuiPassword::Check(c.stored, QString::fromUtf8(c.typed), &rehashed), c.matches);
        if (c.rehashed) {
            EXPECT_TRUE(rehashed.startsWith("pbkdf2-sha256$"));
            // The replacement must accept the same typed text, or storing it would lock the user
            // out.
            EXPECT_TRUE(C_RJGuiPassword::Check(rehashed, QString::fromUtf8(c.typed)));
        } else {
            EXPECT_EQ(rehashed, "untouched");
        }
        const QStringList lines = log.Lines().mid(logged);
        // A malformed value logs exactly one error. A plain wrong password logs nothing.
        EXPECT_EQ(lines, c.malformed ? QStringList{"-Error-C_RJGuiPassword::Check() > the stored password is malformed"}
                                     : QStringList());
    }
}
