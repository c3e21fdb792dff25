// The packed skin: every picture the program loads, at the size it is drawn.

#include "gui/ProgramSkin.h"
#include "gui/kit/StyleCrypt.h"
#include "gui/kit/TextStyle.h"
#include "skin/SkinFiles.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The name is the one in the manifest, without ".dat". The size is that of the whole picture, so a
// strip counts with all its cells.
struct Expected {
    const char* name;
    int width;
    int height;
};

// The names the program loads and the sizes its panels and style draw them at.
const Expected kPictures[] = {
    {"img_check.bmp", 13, 13}, {"img_check_ch.bmp", 13, 13}, {"img_check_d.bmp", 13, 13},
    {"img_check_ch_d.bmp", 13, 13}, {"img_radio.bmp", 12, 12}, {"img_radio_ch.bmp", 12, 12},
    {"img_radio_d.bmp", 12, 12}, {"img_radio_ch_d.bmp", 12, 12}, {"img_btn.bmp", 40, 25},
    {"img_btn_c.bmp", 40, 25}, {"img_btn_d.bmp", 40, 25}, {"img_combofield.bmp", 40, 20},
    {"img_combobtn.bmp", 17, 20}, {"img_combobtn_c.bmp", 17, 20}, {"img_lineedit.bmp", 40, 20},
    {"img_progress.bmp", 175, 12}, {"img_progress_f.bmp", 175, 12}, {"img_barHslide.bmp", 32, 18},
    {"img_barHslide_d.bmp", 32, 18}, {"img_barVslide.bmp", 18, 32}, {"img_barVslide_d.bmp", 18, 32},
    {"img_barVup.bmp", 18, 18}, {"img_barVdown.bmp", 18, 18}, {"img_barHleft.bmp", 18, 18},
    {"img_barHright.bmp", 18, 18}, {"img_barVup_d.bmp", 18, 18}, {"img_barVdown_d.bmp", 18, 18},
    {"img_barHleft_d.bmp", 18, 18}, {"img_barHright_d.bmp", 18, 18}, {"img_tabbtn.bmp", 98, 21},
    {"img_tabbtn_c.bmp", 98, 21}, {"img_explorebtn.bmp", 17, 18}, {"img_explorebtn_c.bmp", 17, 18},
    {"img_panel_main.bmp", 760, 603}, {"img_panel_header.bmp", 760, 47}, {"img_tab.bmp", 760, 33},
    {"img_panel_content.bmp", 760, 465}, {"img_panel_footer.bmp", 760, 58},
    {"img_panel_small.bmp", 240, 210}, {"img_panel_filter.bmp", 712, 450}, {"img_popup.bmp", 260, 120},
    {"img_panel_progress.bmp", 241, 178}, {"syspop.bmp", 147, 79}, {"empty.bmp", 16, 16},
    {"close.png", 11, 11}, {"icones.png", 80, 80}, {"icones_conf.png", 306, 17}, {"journaux.png", 144, 12},
    {"animlogo.png", 128, 16}, {"check/unchecked.png", 13, 13}, {"check/checked.png", 13, 13},
    {"check/grayed.png", 13, 13}, {"check/semi_checked.png", 13, 13}, {"check/Exchecked.png", 13, 13},
    {"Logo.png", 200, 39}, {"poweredBy.png", 124, 25}, {"version.png", 10, 10}, {"splash.bmp", 380, 220},
    {"img_taskbar.png", 48, 48},
};

// QPixmap needs a QGuiApplication, so each test gets one. It keeps using argc and argv, which are
// therefore declared before it.
class SkinTest : public ::testing::Test {
protected:
    int argc = 1;
    char name[8] = "skin";
    char* argv[2] = {name, nullptr};
    QGuiApplication app{argc, argv};
};

TEST_F(SkinTest, ManifestListsEveryPictureAtItsSize)
{
    QHash<QString, QSize> listed;
    for (const SkinLine& line : ReadSkinManifest())
        listed.insert(line.name, line.size);
    // Equal counts, together with each expected name being found below, mean that the manifest
    // holds no other name. The hash counts a name listed twice once, with its last size.
    ASSERT_EQ(listed.size(), int(std::size(kPictures)));
    for (const Expected& e : kPictures) {
        SCOPED_TRACE(e.name);
        // Stops here on a missing name, for which value() would give an invalid size and a
        // misleading second failure.
        ASSERT_TRUE(listed.contains(QString::fromLatin1(e.name)));
        EXPECT_EQ(listed.value(QString::fromLatin1(e.name)), QSize(e.width, e.height));
    }
}

// What the program deciphers is the packer's plain picture, at its size.
TEST_F(SkinTest, EveryPackedFileDeciphersToItsPicture)
{
    for (const SkinLine& line : ReadSkinManifest()) {
        SCOPED_TRACE(line.name.toStdString());
        const QImage packed = LoadPackedPicture(line.name);
        ASSERT_FALSE(packed.isNull());
        EXPECT_EQ(packed.size(), line.size);
        // The plain file keeps the full name and adds its own ending: "img_btn.bmp" is read from
        // "img_btn.bmp.png".
        const QImage plain(QStringLiteral(SOLVANTA_SKIN_DIR "/png/") + line.name + QStringLiteral(".png"));
        // QImage compares as different when the formats differ, so both are brought to one format
        // first. A plain picture that fails to load is null and fails here too, as the packed one
        // is known not to be.
        EXPECT_EQ(packed.convertToFormat(QImage::Format_ARGB32), plain.convertToFormat(QImage::Format_ARGB32));
    }
}

// The GUI library carries the packed files under ":/Data/", "check/" kept.
TEST_F(SkinTest, GuiLibraryHoldsEveryPackedFile)
{
    // The ":/Data/" paths can be opened only once the resource is registered, so this comes before
    // the loop.
    RegisterSkinResource();
    for (const SkinLine& line : ReadSkinManifest()) {
        SCOPED_TRACE(line.name.toStdString());
        QFile resource(QStringLiteral(":/Data/") + line.name + QStringLiteral(".dat"));
        QFile packed(QStringLiteral(SOLVANTA_SKIN_DIR "/Data/") + line.name + QStringLiteral(".dat"));
        // Both opens are asserted, since two files that failed to open would read as equal empty
        // arrays.
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
        EXPECT_EQ(resource.readAll(), packed.readAll());
    }
}

// The program's loader reads every name from the resources at its size, and
// the style's own list loads whole.
TEST_F(SkinTest, EveryPictureLoadsThroughTheStyle)
{
    RegisterSkinResource();
    // The style is given a bare pointer into this array, which is declared first and so outlives
    // it.
    const std::array<TextStyle, 16> textStyles;
    C_RJStyleCrypt style(textStyles.data(), QColor(60, 145, 210), QColor(252, 252, 255), QStringLiteral(":/Data/"));
    for (const Expected& e : kPictures) {
        SCOPED_TRACE(e.name);
        bool ok = false;
        const QPixmap picture = C_RJStyleCrypt::LoadFromCryptData(QString::fromLatin1(e.name), &ok);
        // Expectations rather than assertions, so one bad picture doesn't hide those after it.
        EXPECT_TRUE(ok);
        EXPECT_EQ(picture.size(), QSize(e.width, e.height));
    }
    // Fills the slots that the loop below reads, so it has to come first.
    EXPECT_TRUE(style.LoadSkin(ProgramSkinNames()));
    for (int slot = 0; slot < C_RJStyle::kSlotCount; ++slot) {
        const QString& name = ProgramSkinNames()[size_t(slot)];
        // A slot without a name is expected to hold a 1 x 1 pixmap; a named one has the size of
        // its packed picture.
        const QSize size = name.isEmpty() ? QSize(1, 1) : LoadPackedPicture(name).size();
        EXPECT_EQ(style.SkinPixmap(slot)->size(), size) << "slot " << slot;
    }
}

// The tray turns exactly black pixels transparent.
TEST_F(SkinTest, AnimationFramesHoldNoBlackPixel)
{
    const QImage strip = LoadPackedPicture(QStringLiteral("animlogo.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(strip.isNull());
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb p = strip.pixel(x, y);
            // Fully transparent pixels are passed over, as their colour may well be 0. For the
            // others the mask drops the alpha, so black counts at any opacity.
            if (qAlpha(p) > 0) {
                // The assertion ends the test at the first black pixel instead of reporting each
                // one.
                ASSERT_NE(p & 0xFFFFFF, 0u) << "black at " << x << ", " << y;
            }
        }
    }
}

// Corners that the style masks or draws over other panels are transparent;
// windows of their own (no transparency there) and the bands are opaque.
TEST_F(SkinTest, CornersAreTransparentOrOpaqueAsDrawn)
{
    const struct {
        const char* name;
        bool transparent;
    } cases[] = {
        {"img_radio.bmp", true}, {"img_radio_ch.bmp", true}, {"img_btn.bmp", true}, {"img_btn_c.bmp", true},
        {"img_panel_small.bmp", true}, {"img_taskbar.png", true}, {"img_panel_main.bmp", false},
        {"img_panel_header.bmp", false}, {"img_panel_footer.bmp", false}, {"img_popup.bmp", false},
        {"syspop.bmp", false}, {"img_panel_progress.bmp", false}, {"splash.bmp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = LoadPackedPicture(QString::fromLatin1(c.name));
        ASSERT_FALSE(image.isNull());
        // The last pixel is at width - 1 and height - 1; pixel() takes no position outside the
        // image.
        const QPoint corners[] = {{0, 0}, {image.width() - 1, 0}, {0, image.height() - 1},
                                  {image.width() - 1, image.height() - 1}};
        for (const QPoint& corner : corners) {
            const int alpha = qAlpha(image.pixel(corner));
            // A smoothed corner may keep a little colour, so less than half opaque is enough for a
            // transparent one, while an opaque one must be exactly 255. A picture without an alpha
            // channel reads as 255.
            if (c.transparent)
                EXPECT_LT(alpha, 128) << corner.x() << ", " << corner.y();
            else
                EXPECT_EQ(alpha, 255) << corner.x() << ", " << corner.y();
        }
    }
}

} // namespace
