/*
 * Runs a table of addresses through OpenUrl() and checks what reaches the opener: web addresses
 * arrive in normalized form, while the others return false, leave the recorder empty and add one
 * error line to the log.
 */
#include "platform/Shell.h"

#include "LogCapture.h"
#include "support/RecordingShell.h"

#include <QUrl>

#include <gtest/gtest.h>

TEST(Shell, OpenUrlPassesOnlyWebAddressesToTheOpener)
{
    const struct {
        const char* url;
        const char* opened;   // null: refused
    } cases[] = {
        {"https://front.example/backup.php?action=help", "https://front.example/backup.php?action=help"},
        {"http://front.example:8080/a b", "http://front.example:8080/a%20b"},
        {"HTTPS://Front.Example/", "https://front.example/"},
        {"-new-window", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
        {"https://", nullptr},
        {"smb://host/share", nullptr},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The log is shared by all rows, so each row measures its own growth from here.
        const qsizetype logged = log.Lines().size();
        RecordingShell shell;
        const bool opened = plat::GetShell().OpenUrl(QUrl(QString::fromUtf8(c.url)));
        EXPECT_EQ(opened, c.opened != nullptr);
        EXPECT_EQ(shell.opened, c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList());
        if (!c.opened) {
            // Fatal on a mismatch, because last() below needs a list that is not empty.
            ASSERT_EQ(log.Lines().size(), logged + 1);
            EXPECT_TRUE(log.Lines().last().startsWith("1 -Error-Shell::OpenUrl() > refused: not a web address"));
        }
    }
}
