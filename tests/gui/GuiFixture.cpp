/*
 * Builds the core and GUI modules for widget tests and holds helpers that prepare or read
 * configuration stores. A test calls StartModules first, since InitGui works on the GUI object
 * made there. The destructor stops the modules before it withdraws the tray answer given in the
 * constructor.
 */
#include "GuiFixture.h"

#include "core/CoreParts.h"
#include "support/PlatformSeeds.h"

#include <QProcess>

#include <solvanta_build_settings.h>

GuiTest::GuiTest()
{
    // The offscreen platform has no notification area: the tests say when
    // there is one, and by default there is.
    C_RJBackGUI::SetTrayAvailableForTests(true);
    SeedFewFileTypes();
}

GuiTest::~GuiTest()
{
    StopModules();
    C_RJBackGUI::SetTrayAvailableForTests(std::nullopt);
}

void GuiTest::StartModules()
{
    core = std::make_unique<C_RJCore>(app.get(), std::make_unique<C_RJCoreParts>());
    gui = std::make_unique<C_RJBackGUI>(app.get());
}

void GuiTest::StopModules()
{
    // Reverse order of construction. Resetting an empty pointer does nothing, so a test may stop
    // the modules itself before the destructor does.
    gui.reset();
    core.reset();
}

void GuiTest::InitGui()
{
    C_RJLaunchEvent launch(5);
    ASSERT_TRUE(gui->ModuleInit(&launch));
}

void SetWellFormedFormSettings(C_RJConfigFile& coreStore)
{
    coreStore.Set("numversions", "3");
    coreStore.Set("rapport", "1,1,0,1");
    coreStore.Set("cron_schedule", "2000,n,n,n,n,n,n");
    coreStore.Set("cron_shutdown", "0,0,0,0,0,0,0");
    coreStore.Set("cron_retry", "1,1,1,1,1,1,1");
}

QByteArray OpensslDecipher(const QString& file)
{
    QProcess openssl;
    // The second "sh" fills $0, so the file is $1 and the joined keys $2; a path with blanks stays
    // one argument. The tail starts at byte 9, dropping the first eight.
    openssl.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("tail -c +9 \"$1\" | openssl enc -d -des-ede-ecb -K \"$2\" -nopad"),
                   QStringLiteral("sh"), file, QStringLiteral(SOLVANTA_BUFFER_KEY1 SOLVANTA_BUFFER_KEY2)});
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        return {};
    return openssl.readAllStandardOutput();
}

QStringList KeysOf(const QByteArray& text)
{
    QStringList keys;
    // The entries' lines end with a line feed; an enciphered store's check line does not.
    for (const QByteArray& line : text.left(text.lastIndexOf('\n') + 1).split('\n')) {
        // Only the first '=' splits: "a=b=c" gives "a". A line without one, or starting with one,
        // is skipped.
        const int eq = line.indexOf('=');
        if (eq > 0)
            keys << QString::fromUtf8(line.left(eq));
    }
    return keys;
}
