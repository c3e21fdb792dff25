/*
 * Builds typed commands and prepares a started GUI for the reaction tests. Folders and files are
 * written first, then the base fixture starts the GUI, and pointers to the home page, tray, look
 * and state manager are taken last. A separate helper draws a recorded message box over the window
 * for screenshots.
 */
#include "ReactionsFixture.h"

#include "base/Shortcuts.h"
#include "gui/kit/MessageBox.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

// Fields are appended in list order with the type each one names, so a test can also build a
// command whose fields do not fit its id.
C_RJCommand MakeCommand(quint32 id, const QList<Field>& fields)
{
    C_RJCommand command(id);
    for (const Field& field : fields) {
        switch (field.type) {
        case Field::Bool:
            command.AddBool(field.value.toBool());
            break;
        case Field::UInt16:
            command.AddUInt16(quint16(field.value.toUInt()));
            break;
        case Field::UInt32:
            command.AddUInt32(field.value.toUInt());
            break;
        case Field::UInt64:
            command.AddUInt64(field.value.toULongLong());
            break;
        case Field::String:
            command.AddQString(field.value.toString());
            break;
        }
    }
    return command;
}

void ReactionsTest::SaveBoxOverWindow(const QString& name, const FakeMessageBox::Run& run)
{
    C_RJMessageBox real(200, 20);
    real.SetBackground(look->SkinPicture(SKIN_POPUP), 7, 7, 7, 7);
    real.SetCountdown(run.countdown, run.prefix, run.seconds);
    for (int i = 0; i < run.buttons.size(); ++i)
        real.AddButton(run.buttons[i], run.widths[i]);
    real.SetText(run.text, run.picture);
    real.adjustSize();
    // The recorded run has no widget to grab, so a real box with the same contents is painted
    // centred on a picture of the window.
    QImage image = gui->grab().toImage();
    QPainter painter(&image);
    real.render(&painter, QPoint((image.width() - real.width()) / 2, (image.height() - real.height()) / 2));
    painter.end();
    EXPECT_TRUE(SaveScreenshotImage(image, name));
}

QString ReactionsTest::UserData() const
{
    return env.UserHome() + ".local/share/Solvanta/";
}

void ReactionsTest::PrepareFolders()
{
    QDir().mkpath(UserData() + "news");
    WriteAll(NewsPage(), "<html><body><h1>Nouvelles</h1></body></html>");
    QDir().mkpath(env.Home() + "infos");
    WriteAll(OfflinePage(), "<html><body><p>Hors ligne</p></body></html>");
    // The text after the escapes is a literal of its own: a hex escape takes in all hex digits
    // that follow, so a 0 right behind it would change the byte.
    WriteAll(UserData() + "dossiers.txt", QByteArray("RJ\x01\x01") + "0|0|" + env.Root().toUtf8() + "\n");
}

void ReactionsTest::SetUp()
{
    PrepareFolders();
    BehaviorTest::SetUp();
    ASSERT_EQ(GetUserDataPath(), UserData());
    ASSERT_EQ(GetInstallPath(), env.Home());
    home = GetHomePage();
    ASSERT_NE(home, nullptr);
    manual = home->MenuPan()->ManualBackupPan();
    view = home->HtmlPan()->Browser();
    states = gui->GetStateManager();
    tray = gui->GetTray();
    ASSERT_NE(tray, nullptr);
    look = gui->GetLook();
    // Drops what the start sent, so tests see just the frames their own commands cause.
    coreSide.Clear();
}
