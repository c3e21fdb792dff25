// The main look and its frame: bands, widgets, icon lists, the window drag
// and the header's settings, on the GUI module as the program starts it.
#include "LookFixture.h"

#include "base/Crypt.h"
#include "base/IAppCenter.h"
#include "gui/pages/PanAdvancedSelection.h"
#include "gui/pages/PanConfig.h"
#include "gui/kit/AnimatedLabel.h"
#include "gui/kit/IconCache.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "support/RecordingSink.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSplashScreen>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// A strip whose tiles, in cutting order, are filled with colour i.
QColor TileColour(int index)
{
    // The largest index used here is 24, which gives (240, 15, 168), so the components stay within
    // 0 to 255 and no two tiles share a colour.
    return QColor(10 * index, 255 - 10 * index, 7 * index);
}

// Tiles are numbered row by row from the left. With 5 columns of 16 by 16 pixels, tile 7 falls in
// column 2 of row 1, at (32, 16). The result is an enciphered PNG, ready to be written as one of
// the skin's .dat files.
QByteArray Strip(int columns, int rows, int width, int height, int stripWidth)
{
    QImage image(stripWidth, rows * height, QImage::Format_RGB32);
    // A new QImage has undefined pixels. The fill makes whatever the tiles do not cover a known
    // black.
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int i = 0; i < columns * rows; ++i)
        painter.fillRect((i % columns) * width, (i / columns) * height, width, height, TileColour(i));
    // The painter is closed before the image is saved, so the drawing is finished and the image is
    // no longer in use as a paint device.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return CryptBuffer(png);
}

// Gives the colour shared by the top left and bottom right pixels, or an invalid colour if they
// differ. A tile cut one pixel off would show its neighbour or the background in one corner, and
// the invalid colour then matches no TileColour.
QColor Corners(const QIcon& icon, QSize size)
{
    const QImage image = icon.pixmap(size).toImage();
    const QColor first = image.pixelColor(0, 0);
    return first == image.pixelColor(size.width() - 1, size.height() - 1) ? first : QColor();
}

} // namespace

TEST_F(LookTest, FrameBandsPagesAndWidgetsSitWhereTheyBelong)
{
    // The widget pointers in the table below are filled by Start(), so the table can only be built
    // after it.
    Start();
    EXPECT_EQ(look->geometry(), QRect(0, 0, 760, 603));
    EXPECT_EQ(mainPanel->geometry(), QRect(0, 0, 760, 603));
    EXPECT_EQ(gui->windowTitle(), GetAppCenter()->GetAppName());
    struct Case {
        const char* name;
        QWidget* widget;
        QRect geometry;
    };
    // Each rectangle is relative to the widget's own parent, which is why the two bar texts start
    // at 0, 0 with the size of their bars. The four bands stack without a gap: 47 + 33 = 80, 80 +
    // 465 = 545, and 545 + 58 = 603, the height of the panel.
    const Case cases[] = {
        {"header", header, {0, 0, 760, 47}},
        {"tab bar", tabBar, {0, 47, 760, 33}},
        {"content", content, {0, 80, 760, 465}},
        {"footer", footer, {0, 545, 760, 58}},
        {"logo", header->LogoLabel(), {9, 5, 200, 39}},
        {"close", header->CloseLabel(), {729, 5, 11, 11}},
        {"account", header->AccountLabel(), {456, 8, 132, 10}},
        {"help", header->HelpLabel(), {674, 6, 36, 12}},
        {"last backup", header->LastBackupLabel(), {475, 30, 99, 12}},
        {"last backup icon", header->LastBackupIcon(), {455, 27, 17, 17}},
        {"next backup", header->NextBackupLabel(), {650, 30, 99, 12}},
        {"next backup icon", header->NextBackupIcon(), {628, 27, 17, 17}},
        {"tab 0", tabBar->Tab(TAB_HOME), {15, 12, 82, 21}},
        {"tab 1", tabBar->Tab(TAB_HISTORY), {97, 12, 98, 21}},
        {"tab 2", tabBar->Tab(TAB_SAVE), {196, 12, 107, 21}},
        {"tab 3", tabBar->Tab(TAB_DATA), {304, 12, 83, 21}},
        {"tab 6", tabBar->Tab(TAB_CONFIG), {388, 12, 123, 21}},
        {"status 1", footer->StatusLine1(), {275, 10, 440, 15}},
        {"status 2", footer->StatusLine2(), {275, 25, 335, 15}},
        {"animation", footer->BusyAnimation(), {735, 38, 16, 16}},
        {"volume caption", footer->VolumeCaption(), {10, 25, 110, 12}},
        {"volume bar", footer->VolumeBar(), {120, 25, 175, 12}},
        {"volume text", footer->VolumeBarText(), {0, 0, 175, 12}},
        {"file-count caption", footer->FileCountCaption(), {10, 5, 110, 12}},
        {"file-count bar", footer->FileCountBar(), {120, 5, 175, 12}},
        {"file-count text", footer->FileCountBarText(), {0, 0, 175, 12}},
        {"running caption", footer->RunningCaption(), {10, 40, 80, 12}},
        {"percent", footer->PercentLabel(), {92, 40, 32, 12}},
        {"current file", footer->CurrentFileLabel(), {128, 40, 85, 12}},
        {"detail", footer->DetailLabel(), {165, 40, 185, 12}},
        {"notice", footer->NoticeLabel(), {615, 42, 120, 15}},
        {"badge", footer->BadgeLabel(), {627, 5, 124, 25}},
        {"advanced selection", look->AdvancedSelection(), {31, 101, 712, 450}},
    };
    // EXPECT rather than ASSERT, so one run names every misplaced widget.
    for (const Case& c : cases)
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;
    // The pages lie on top of one another, each filling the whole content band.
    for (int page = 0; page < PAGE_COUNT; ++page) {
        EXPECT_EQ(content->Page(page)->geometry(), QRect(0, 0, 760, 465)) << page;
        EXPECT_EQ(content->Page(page)->parentWidget(), content) << page;
    }
    // isHidden() reports a widget's own hidden state. It does not turn true merely because a
    // parent is not shown, as the negation of isVisible() would.
    EXPECT_TRUE(tabBar->Tab(TAB_RESTORE)->isHidden());
    EXPECT_TRUE(tabBar->Tab(TAB_DELETE)->isHidden());
    EXPECT_TRUE(look->AdvancedSelection()->isHidden());
    EXPECT_TRUE(footer->VersionLabel()->isHidden());
    EXPECT_TRUE(header->LastBackupIcon()->isHidden());
    EXPECT_EQ(footer->NoticeLabel()->text(), "Sauvegarde chiffrée");
    // The width is measured with the label's own font, so a longer text or a larger font that
    // would be cut off fails here.
    EXPECT_LE(footer->NoticeLabel()->fontMetrics().horizontalAdvance(footer->NoticeLabel()->text()),
              footer->NoticeLabel()->width())
        << "the notice fits its label";
    EXPECT_EQ(tabBar->Tab(TAB_DATA)->text(), "DONNÉES");
    EXPECT_EQ(footer->BusyAnimation()->FrameCount(), 8);
    EXPECT_TRUE(footer->FileCountCaption()->isHidden()) << "the start hides the progress display";

    // The registry: the pages in its order, the footer, then the configuration page's forms.
    const int pages[] = {PAGE_HISTORY, PAGE_HOME, PAGE_SAVE, PAGE_CONFIG, PAGE_DELETE, PAGE_RESTORE, PAGE_DATA};
    // The panel numbers run without a gap, and number - 1 reads the table from its first entry
    // because PANEL_HISTORY is 1. A page added to the registry needs its entry at the same
    // position in the table.
    for (int number = PANEL_HISTORY; number <= PANEL_DATA; ++number)
        EXPECT_EQ(gui->GetPanel(number), content->Page(pages[number - 1])) << number;
    EXPECT_EQ(gui->GetPanel(PANEL_FOOTER), footer);
    const auto* config = dynamic_cast<const C_Panel_Content_PanConfig*>(content->Page(PAGE_CONFIG));
    // The cast gives null if the page is of another type, and the loop below dereferences it, so
    // the test has to stop here.
    ASSERT_NE(config, nullptr);
    // Form numbers count from zero: PANEL_FORM_GENERAL itself is Form(0).
    for (int number = PANEL_FORM_GENERAL; number <= PANEL_FORM_PASSWORD_GATE; ++number)
        EXPECT_EQ(gui->GetPanel(number), config->ConfigPan()->Form(number - PANEL_FORM_GENERAL)) << number;
}

TEST_F(LookTest, IconStripsAreCutTileByTileInOrder)
{
    // The tests work on a copy of the packed skin, so the strips can be replaced while the other
    // skin files are still found beside them.
    const QString skin = CopyPackedSkin(env.Path("skin/"));
    // Each strip is exactly as wide as its tiles: 5 x 16 = 80, 18 x 17 = 306 and 9 x 16 = 144. The
    // last argument must follow if a tile width or a column count changes.
    WriteAll(skin + "icones.png.dat", Strip(5, 5, 16, 16, 80));
    WriteAll(skin + "icones_conf.png.dat", Strip(18, 1, 17, 17, 306));
    WriteAll(skin + "journaux.png.dat", Strip(9, 1, 16, 12, 144));
    // The folder must be set before Start(), which builds the look and cuts the strips.
    C_RJBackGUI::SetSkinFolderForTests(skin);
    Start();
    // The folder setting is static. It is reset before the first assertion, since a failing ASSERT
    // leaves the test at once and would pass the setting on to later tests.
    C_RJBackGUI::SetSkinFolderForTests(QString());

    // The strip's tiles come first; the filter tree adds the icons of the
    // file types it shows after them.
    ASSERT_GE(look->IconCache()->Count(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(Corners(*look->IconCache()->Icon(i), {16, 16}), TileColour(i)) << "icon " << i;
    // The counts are asserted, not expected, because the loops after them would otherwise index
    // past the end.
    ASSERT_EQ(look->ConfigurationIcons().size(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(Corners(look->ConfigurationIcons().at(i), {17, 17}), TileColour(i)) << "configuration " << i;
    ASSERT_EQ(look->JournalIconCount(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Corners(*look->JournalIcon(i), {16, 12}), TileColour(i)) << "journal " << i;
    // Pixel (8, 8) lies about the middle of a tile. The colour depends on the tile's index alone,
    // so this pins the tile numbers, 5 for the last backup and 6 for the next, but not the strip
    // they were cut from.
    EXPECT_EQ(header->LastBackupIcon()->pixmap().toImage().pixelColor(8, 8), TileColour(5));
    EXPECT_EQ(header->NextBackupIcon()->pixmap().toImage().pixelColor(8, 8), TileColour(6));
}

TEST_F(LookTest, TopBandLeftOfTheLabelsDragsTheWindow)
{
    Start();
    struct Case {
        QPoint press;
        Qt::MouseButton button;
        bool drags;
    };
    // The points lie on both sides of each limit: x = 0, x = 600 and y = 100 do not drag, while x
    // = 1, x = 599, y = 0 and y = 99 do. Both mouse buttons work. No release is sent between
    // cases, so those that must not drag come first, before any drag has begun.
    const Case cases[] = {
        {{0, 50}, Qt::LeftButton, false},  {{600, 50}, Qt::LeftButton, false}, {{1, 100}, Qt::LeftButton, false},
        {{1, 99}, Qt::LeftButton, true},   {{599, 0}, Qt::LeftButton, true},   {{1, 99}, Qt::RightButton, true},
        {{599, 0}, Qt::RightButton, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.press.x() << "," << c.press.y() << " button " << int(c.button));
        // A dragging case moves the window, so each case puts it back at the same place first.
        gui->move(100, 100);
        // The look fills the window from 0, 0, so the same local point serves for the window here
        // and for the look in the event.
        const QPoint global = gui->mapToGlobal(c.press);
        QMouseEvent press(QEvent::MouseButtonPress, c.press, global, c.button, c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(look, &press);
        EXPECT_EQ(look->IsDragging(), c.drags);
        const QPoint to = global + QPoint(30, 40);
        // A move event names no button of its own. The button held down is given in the set of
        // pressed buttons.
        QMouseEvent move(QEvent::MouseMove, look->mapFromGlobal(to), to, Qt::NoButton, c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(look, &move);
        // The pressed point stays under the pointer. With the window at (100, 100), a press at (1,
        // 99) is at (101, 199) on the screen; the move goes to (131, 239), and taking the press
        // off again gives (130, 140).
        EXPECT_EQ(gui->pos(), c.drags ? to - c.press : QPoint(100, 100));
    }
}

TEST_F(LookTest, HeaderShowsTheStoredSettingsAsText)
{
    Start();
    EXPECT_TRUE(header->LastBackupIcon()->isHidden()) << "the icons appear with the first refresh";
    EXPECT_TRUE(header->NextBackupIcon()->isHidden());
    struct Case {
        const char* serial;
        const char* last;
        const char* next;
        QString accountShown;
        QString nextShown;
    };
    // Values that look like markup must appear literally. An empty next date becomes "Non
    // planifiée", while an empty last date stays empty.
    const Case cases[] = {
        {"<b>x</b>", "2026-01-04 22:00", "2026-01-05 22:00", "<b>x</b>", "2026-01-05 22:00"},
        {"A-123", "", "", "A-123", "Non planifiée"},
        {"", "<i>y</i>", "<u>z</u>", "", "<u>z</u>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        C_RJConfigFile& store = gui->GetCoreStore();
        store.Set("serial", c.serial);
        store.Set("last_backup", c.last);
        store.Set("next_backup", c.next);
        store.Set("last-seen", "<b>hier</b>");
        // The home page's storage figures are part of the refresh.
        store.Set("usedsize", "0");
        store.Set("maxsize", "0");
        SetWellFormedFormSettings(store);
        // The settings have to be saved before the refresh, which reads the file: the damaged file
        // at the end of this test makes it fail.
        ASSERT_TRUE(store.Save(true));
        ASSERT_TRUE(look->RefreshSettings());

        // The account label holds rich text. Passing it through a document gives what the user
        // reads, so an escaped <b>x</b> comes back whole, while an unescaped one would come back
        // as x.
        QTextDocument account;
        account.setHtml(header->AccountLabel()->text());
        EXPECT_EQ(account.toPlainText(), c.accountShown);
        EXPECT_EQ(header->LastBackupLabel()->text(), c.last);
        EXPECT_EQ(header->LastBackupLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(header->NextBackupLabel()->text(), c.nextShown);
        EXPECT_EQ(header->NextBackupLabel()->textFormat(), Qt::PlainText);
        // isVisibleTo() asks whether the icon would show if the header did, so the check does not
        // depend on the window being on screen.
        EXPECT_TRUE(header->LastBackupIcon()->isVisibleTo(header));
        EXPECT_TRUE(header->NextBackupIcon()->isVisibleTo(header));
        // Qt shows a tooltip that looks like markup as rich text, so the stored value must be
        // escaped in it.
        EXPECT_TRUE(header->LogoLabel()->toolTip().contains("&lt;b&gt;hier&lt;/b&gt;"))
            << header->LogoLabel()->toolTip().toStdString();
    }

    // A core store that does not decipher changes nothing.
    WriteAll(GetAppCenter()->GetInstallPath() + "config.cfg", "RJ\x01\x01not a store");
    // This is the text left by the last case, <i>y</i>. It must survive the refused refresh.
    const QString shown = header->LastBackupLabel()->text();
    EXPECT_FALSE(look->RefreshSettings());
    EXPECT_EQ(header->LastBackupLabel()->text(), shown);
}

TEST_F(LookTest, HeaderLabelsReachTheBehaviourAndTabClicksFindTheirTab)
{
    Start();
    // The window has to be visible first, or the check after the click would pass without the
    // label doing anything.
    gui->GetSplash()->hide();
    gui->show();
    emit header->CloseLabel()->clicked();
    EXPECT_FALSE(gui->isVisible()) << "the close label hides the window";

    // The value is set in memory and not saved, so the tooltip must be made from the live store
    // when the mouse moves over the label.
    gui->GetCoreStore().Set("last-seen", "2026-01-05 09:00");
    emit header->HelpLabel()->mouse_moved();
    EXPECT_TRUE(header->HelpLabel()->toolTip().contains("2026-01-05 09:00"));

    // The current tab is disabled; the one clicked is then the only tab both
    // checked and enabled. Hidden tabs never count.
    states->SetState(C_RJStateManager::STATE_HISTORY, true);
    // -1 stands for no click: the current tab is checked but disabled, and the others are not
    // checked.
    EXPECT_EQ(tabBar->TakeClickedTab(), -1);
    tabBar->Tab(TAB_SAVE)->setChecked(true);
    EXPECT_EQ(tabBar->TakeClickedTab(), int(TAB_SAVE));
    tabBar->Tab(TAB_RESTORE)->setChecked(true);
    // This also shows that asking does not consume the click: TAB_SAVE is still checked after the
    // first call and is found again.
    EXPECT_EQ(tabBar->TakeClickedTab(), int(TAB_SAVE)) << "tab 4 is hidden";

    // Enabling the tabs also clears every check mark, including those of the current tab and of
    // the hidden ones.
    tabBar->SetTabsEnabled(true);
    for (int tab = 0; tab < TAB_COUNT; ++tab) {
        EXPECT_TRUE(tabBar->Tab(tab)->isEnabled()) << tab;
        EXPECT_FALSE(tabBar->Tab(tab)->isChecked()) << tab;
    }
    tabBar->SetTabsEnabled(false);
    // A Qt button that is not checkable ignores setChecked(), so no tab can be marked as clicked
    // in this state.
    tabBar->Tab(TAB_HOME)->setChecked(true);
    EXPECT_FALSE(tabBar->Tab(TAB_HOME)->isChecked()) << "not checkable while the tabs are off";
}
