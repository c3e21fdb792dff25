// Pictures stretched in nine slices, by the panel base and by the style:
// every pixel of the target shows the piece it falls in.

#include "WidgetFixture.h"

#include "gui/kit/Panel.h"
#include "gui/kit/Style.h"
#include "gui/kit/TextStyle.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// Thickness of each side in pixels, not coordinates. The same type describes both where a test
// picture changes colour and which borders the drawing code is asked to use, and the two may
// differ.
struct Borders {
    int left, right, top, bottom;
};

// A picture of nine solid pieces split at the borders; each piece has its own colour.
QPixmap NinePieces(const QSize& size, const Borders& split)
{
    // The image starts uninitialised, so the loops below have to write each pixel. They do while
    // each border is no larger than the picture.
    QImage image(size, QImage::Format_ARGB32);
    // Piece edges as half-open ranges: width 30 with left and right 12 gives 0, 12, 18, 30, so the
    // middle column covers 12 to 17.
    const int xs[] = {0, split.left, size.width() - split.right, size.width()};
    const int ys[] = {0, split.top, size.height() - split.bottom, size.height()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            for (int y = ys[row]; y < ys[row + 1]; ++y)
                for (int x = xs[col]; x < xs[col + 1]; ++x)
                    image.setPixel(x, y, qRgb(40 + 80 * col, 40 + 80 * row, 90 + 20 * (row * 3 + col)));
    return QPixmap::fromImage(image);
}

// Where a target pixel takes its colour from, along one axis: the piece it
// falls in (the far side wins where the target is smaller than its borders:
// it is drawn later), then the nearest source pixel of that piece.
int SourceOf(int t, int targetSize, int pictureSize, int low, int high)
{
    // t0 to t1 is the piece's range in the target and s0 to s1 its range in the picture, ends
    // excluded.
    int t0, t1, s0, s1;
    // Tested before the near side, which settles the overlap: for a target of 16 with borders of
    // 10, pixels 0 to 5 come from the near piece and 6 to 15 from picture pixels 20 to 29.
    if (t >= targetSize - high) {
        t0 = targetSize - high, t1 = targetSize, s0 = pictureSize - high, s1 = pictureSize;
    } else if (t < low) {
        t0 = 0, t1 = low, s0 = 0, s1 = low;
    } else {
        // Reached only when low <= t < targetSize - high, so t1 - t0 is above zero and the
        // division below is defined. With borders of 0 the whole axis lands here.
        t0 = low, t1 = targetSize - high, s0 = low, s1 = pictureSize - high;
    }
    // Samples at the pixel's centre, hence the 0.5. Target 90, picture 30, borders 10, t 45: 10 +
    // int(35.5 * 10 / 70) = 10 + 5 = 15.
    return s0 + int((t - t0 + 0.5) * (s1 - s0) / (t1 - t0));
}

// The two axes are independent, so a pixel is looked up by applying SourceOf once to x with the
// left and right borders and once to y with the top and bottom ones. The target must be at least
// as large as its far border on each axis, as it is in these tests.
QRgb Expected(const QImage& picture, const QSize& target, const Borders& b, int x, int y)
{
    return picture.pixel(SourceOf(x, target.width(), picture.width(), b.left, b.right),
                         SourceOf(y, target.height(), picture.height(), b.top, b.bottom));
}

// Draws the same picture through the panel and through the style and returns both as ARGB32
// images, so a test can compare either one with Expected pixel by pixel.
class SlicesTest : public WidgetTest {
protected:
    QImage ByPanel(const QPixmap& picture, const QSize& target, const Borders& b)
    {
        C_RJPanel panel;
        panel.SetBackground(picture, b.left, b.right, b.top, b.bottom);
        panel.SetGeometry(0, 0, target.width(), target.height());
        // grab() renders the widget into a pixmap without it having to be shown on screen. It
        // needs the geometry set before, since that gives the size of the result.
        return panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    QImage ByStyle(const QPixmap& picture, const QSize& target, const Borders& b, bool tiled = false)
    {
        QImage image(target, QImage::Format_ARGB32);
        // No piece of the test pictures is magenta, so a pixel the style leaves undrawn keeps this
        // colour and fails the comparison.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        // Both calls take the last column and row rather than the size: a target of 90 by 60 is
        // passed as 0, 0, 89, 59.
        if (tiled)
            style.DrawSlicedTiled(&painter, 0, 0, target.width() - 1, target.height() - 1, picture, b.left, b.right,
                                  b.top, b.bottom);
        else
            style.DrawSliced(&painter, 0, 0, target.width() - 1, target.height() - 1, picture, b.left, b.right, b.top,
                             b.bottom);
        return image;
    }

    // Declared before the style, which is given a pointer into this array: members are built in
    // declaration order and destroyed in reverse, so the array outlives the style.
    std::array<TextStyle, 16> textStyles;
    C_RJStyle style{textStyles.data(), QColor(60, 145, 210), QColor(252, 252, 255)};
};

TEST_F(SlicesTest, EveryPixelShowsItsPiece)
{
    const struct {
        const char* name;
        QSize target;
        Borders split;   // where the picture's colours change
        // Borders passed to the drawing and to Expected. With 0 while the colours change at 10 and
        // 20, the scaling itself becomes visible: at width 90 the changes must fall at 30 and 60.
        Borders drawn;
    } cases[] = {
        {"borders 0, same size", {30, 30}, {10, 10, 10, 10}, {0, 0, 0, 0}},
        {"borders 0, whole picture stretched", {90, 60}, {10, 10, 10, 10}, {0, 0, 0, 0}},
        {"borders 10, same size", {30, 30}, {10, 10, 10, 10}, {10, 10, 10, 10}},
        {"borders 10, stretched", {90, 60}, {10, 10, 10, 10}, {10, 10, 10, 10}},
        {"content borders, same size", {30, 30}, {12, 12, 2, 2}, {12, 12, 2, 2}},
        {"content borders, stretched", {90, 60}, {12, 12, 2, 2}, {12, 12, 2, 2}},
        {"smaller than the borders both ways", {16, 12}, {10, 10, 10, 10}, {10, 10, 10, 10}},
        {"narrower than the borders", {20, 40}, {12, 12, 2, 2}, {12, 12, 2, 2}},
        {"lower than the borders", {50, 3}, {12, 12, 2, 2}, {12, 12, 2, 2}},
    };
    for (const auto& c : cases) {
        const QPixmap picture = NinePieces(QSize(30, 30), c.split);
        // Read back from the pixmap rather than from the image it was made from, so the expected
        // colours have been through the same conversion as the drawn ones.
        const QImage source = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        const std::pair<const char*, QImage> drawn[] = {{"panel", ByPanel(picture, c.target, c.drawn)},
                                                        {"style", ByStyle(picture, c.target, c.drawn)}};
        for (const auto& [by, image] : drawn) {
            SCOPED_TRACE(std::string(c.name) + " by the " + by);
            // Stops the test on a wrong size, because the loops below would otherwise read pixels
            // outside the image.
            ASSERT_EQ(image.size(), c.target);
            int wrong = 0;
            // Each mismatch raises the counter, but only the first three are printed. The check
            // after the loops reports the total.
            for (int y = 0; y < c.target.height(); ++y)
                for (int x = 0; x < c.target.width(); ++x)
                    if (image.pixel(x, y) != Expected(source, c.target, c.drawn, x, y) && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << image.pixel(x, y)
                                      << " instead of " << Expected(source, c.target, c.drawn, x, y);
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The centre repeats from the target's corner; the rest is stretched as usual.
TEST_F(SlicesTest, TiledCentreRepeatsFromItsCorner)
{
    const Borders b{10, 10, 10, 10};
    QImage pattern = NinePieces(QSize(30, 30), b).toImage().convertToFormat(QImage::Format_ARGB32);
    // Gives each of the 100 centre pixels its own colour, so a shifted or stretched tile shows.
    // Blue 255 also sets them apart from the solid pieces, whose blue stops at 250.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            pattern.setPixel(x, y, qRgb(20 * (x - 10), 20 * (y - 10), 255));
    // The centre is 47 by 25, not a multiple of the 10 pixel tile, so the last column and row of
    // tiles are cut to 7 and 5 pixels.
    const QSize target(67, 45);
    const QImage image = ByStyle(QPixmap::fromImage(pattern), target, b, true);
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const bool centre = x >= 10 && x < 57 && y >= 10 && y < 35;
            // The tile's phase counts from the centre's corner, not from the target's: x 56 reads
            // picture column 10 + 46 % 10 = 16.
            const QRgb expected = centre ? pattern.pixel(10 + (x - 10) % 10, 10 + (y - 10) % 10)
                                         : Expected(pattern, target, b, x, y);
            ASSERT_EQ(image.pixel(x, y), expected) << x << ", " << y;
        }
    }
}

// The border line runs along the outermost pixels, over the picture.
TEST_F(SlicesTest, PanelBorderOnTheOutermostPixels)
{
    const Borders b{10, 10, 10, 10};
    const QPixmap picture = NinePieces(QSize(30, 30), b);
    C_RJPanel panel;
    panel.SetBackground(picture, b.left, b.right, b.top, b.bottom);
    panel.SetBorder(true, 1, QColor(160, 160, 160));
    panel.SetGeometry(0, 0, 90, 60);
    const QImage image = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage source = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // A grey that none of the nine pieces has, so line and picture cannot be mistaken for each
    // other.
    const QRgb line = qRgb(160, 160, 160);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 90; ++x) {
            const bool edge = x == 0 || y == 0 || x == 89 || y == 59;
            // Inside the line the picture must look as if stretched over the full 90 by 60: the
            // border covers its outer pixels and neither shifts nor shrinks it.
            ASSERT_EQ(image.pixel(x, y), edge ? line : Expected(source, QSize(90, 60), b, x, y)) << x << ", " << y;
        }
    }
}

} // namespace
