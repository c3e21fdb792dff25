// Pictures to look at: the contact sheets of the whole skin and rough mocks of
// the main window and the boxes, drawn the way the panels and the style draw
// the pictures (nine slices, nearest-pixel scaling).

#include "skin/SkinFiles.h"
#include "support/Screenshot.h"

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Fixture of the drawing tests. GoogleTest builds a new one for each test, so the application is
// made and the whole skin read again before each test body.
class SkinSheetTest : public ::testing::Test {
protected:
    // The members are set up before this body runs, so the QGuiApplication exists by the time the
    // pictures load. A picture that fails to load is stored as a null image; ContactSheets is the
    // test that checks for this.
    SkinSheetTest()
    {
        for (const SkinLine& line : ReadSkinManifest())
            pictures.insert(line.name, LoadPackedPicture(line.name));
    }
    // Gives a reference into the hash, without a copy, which holds as long as nothing is inserted
    // after the constructor. The name must be in the manifest: for another one find() gives end(),
    // which has no value to refer to.
    const QImage& Pic(const char* name) const { return pictures.find(QString::fromLatin1(name)).value(); }

    // QGuiApplication keeps using argc and argv for its whole life, so they are members declared
    // before it and destroyed after it.
    int argc = 1;
    char name[8] = "sheet";
    char* argv[2] = {name, nullptr};
    QGuiApplication app{argc, argv};
    // Declared after the application, so the pictures are gone before it ends.
    QHash<QString, QImage> pictures;
};

// The nine pieces of a picture with fixed borders, edges and centre stretched
// (the centre tiled from the target's corner when asked).
void DrawSliced(QPainter& p, const QRect& to, const QImage& pic, int l, int r, int t, int b, bool tiled = false)
{
    // The arrays hold the four cut lines on each axis, in the picture (xs, ys) and in the target
    // (xd, yd). A 98 x 21 tab button with side borders of 4, drawn 82 wide, has xs = 0, 4, 94, 98
    // and xd = 0, 4, 78, 82: the borders keep their 4 pixels and the 90 between them shrink to 74.
    const int pw = pic.width(), ph = pic.height(), w = to.width(), h = to.height();
    const int xs[] = {0, l, pw - r, pw}, ys[] = {0, t, ph - b, ph};
    const int xd[] = {0, l, w - r, w}, yd[] = {0, t, h - b, h};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect src(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            const QRect dst(to.x() + xd[col], to.y() + yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
            // A border of 0 gives pieces without width or height. With all four at 0 only the
            // centre is left, which is then the whole picture stretched. A target smaller than its
            // two borders gives a negative middle, skipped as well.
            if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0)
                continue;
            // Only the centre piece is copied out, so the borders are not repeated with it. The 18
            // x 32 scroll handle has a 15 x 28 centre; drawn 130 high it fills 15 x 126, four and
            // a half repeats.
            if (tiled && row == 1 && col == 1)
                p.drawTiledPixmap(dst, QPixmap::fromImage(pic.copy(src)));
            else
                p.drawImage(dst, pic, src);
        }
    }
}

// The size is in points, so the height in pixels follows the resolution of the image drawn on.
QFont TextFont(int pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Helvetica"), pointSize);
    font.setBold(bold);
    return font;
}

// Sets both pen and font at each call and leaves them set, so calls don't depend on each other,
// but a later drawRect needs its own pen. Text that overflows the box is cut at its edge unless
// the flags hold Qt::TextDontClip.
void Text(QPainter& p, const QRect& box, const QString& text, const QColor& colour, const QFont& font,
          int flags = Qt::AlignLeft | Qt::AlignTop)
{
    p.setPen(colour);
    p.setFont(font);
    p.drawText(box, flags, text);
}

// Works in two passes, because the height of the sheet is known only once the last row is placed.
// Pictures keep the order of the lines.
QImage ContactSheet(const QList<SkinLine>& lines, const QHash<QString, QImage>& pictures, int scale)
{
    // Wide enough for a 760-pixel band. At scale 4 the sheet is 3080 wide, and a band starting at
    // x = 40 takes 3040 and ends right at the edge.
    const int width = 760 * scale + 40, gap = 10 * scale, label = scale == 1 ? 18 : 24;
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels rather than points, so the text keeps within the label strip: 11 in 18, or 16 in 24.
    font.setPixelSize(scale == 1 ? 11 : 16);
    // Flow layout: place the pictures in rows, then draw them.
    struct Cell {
        QString name;
        QRect rect;
    };
    QList<Cell> cells;
    int x = gap, y = gap, rowHeight = 0;
    for (const SkinLine& line : lines) {
        // value() returns a copy, which this reference keeps alive to the end of the loop body. An
        // unknown name gives a null image of size 0, so its cell holds just the label.
        const QImage& pic = pictures.value(line.name);
        // A small picture gets a cell as wide as its label, so neighbouring labels don't overlap.
        const int w = qMax(pic.width() * scale, QFontMetrics(font).horizontalAdvance(line.name) + 4);
        // The second condition keeps a cell wider than the row at the row's start. Without it a
        // 760-pixel band at scale 4 (40 + 3040 > 3040) would move down even from an empty row and
        // leave an extra gap.
        if (x + w > width - gap && x > gap) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        cells.append({line.name, QRect(x, y, w, label + pic.height() * scale)});
        x += w + gap;
        rowHeight = qMax(rowHeight, label + pic.height() * scale);
    }
    // No wrap closes the last row, so its height is added here.
    QImage sheet(width, y + rowHeight + gap, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(120, 120, 124));
    QPainter p(&sheet);
    for (const Cell& cell : cells) {
        const QImage& pic = pictures.value(cell.name);
        const QRect area(cell.rect.x(), cell.rect.y() + label, pic.width() * scale, pic.height() * scale);
        // A checkerboard under the picture shows its transparent pixels.
        const int square = 4 * scale;
        // Both offsets are multiples of the square, so the parity of their sum in squares
        // alternates the colours: at scale 1, cx = 4 and cy = 8 give 12 / 4 = 3, white. The
        // intersection trims squares that would pass the picture's right or bottom edge.
        for (int cy = 0; cy < area.height(); cy += square)
            for (int cx = 0; cx < area.width(); cx += square)
                p.fillRect(QRect(area.x() + cx, area.y() + cy, square, square).intersected(area),
                           ((cx + cy) / square) % 2 ? QColor(255, 255, 255) : QColor(214, 214, 214));
        // Without the smooth transform hint the painter takes the nearest pixel, so at scale 4
        // each pixel becomes a sharp 4 x 4 block.
        p.drawImage(area, pic);
        Text(p, cell.rect, QStringLiteral("%1 %2x%3").arg(cell.name).arg(pic.width()).arg(pic.height()),
             Qt::white, font);
    }
    return sheet;
}

TEST_F(SkinSheetTest, ContactSheets)
{
    const QList<SkinLine> lines = ReadSkinManifest();
    // An empty manifest would otherwise pass with two blank sheets.
    ASSERT_FALSE(lines.isEmpty());
    // ContactSheet draws a null picture as a bare label without failing, so null ones are caught
    // here.
    for (const SkinLine& line : lines)
        ASSERT_FALSE(pictures.value(line.name).isNull()) << line.name.toStdString();
    for (const int scale : {1, 4}) {
        const QImage sheet = ContactSheet(lines, pictures, scale);
        EXPECT_TRUE(SaveScreenshotImage(sheet, QStringLiteral("skin-contact-%1x").arg(scale)));
    }
}

// The main window as the bands stack up: header, tab bar, content, footer.
TEST_F(SkinSheetTest, MainWindowMock)
{
    // 603 is the sum of the bands: 47 + 33 + 465 + 58. The translate calls below add up, so each
    // band is drawn in coordinates counted from its own top.
    QImage window(760, 603, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::black);
    QPainter p(&window);
    const QColor black(0, 0, 0), orange(203, 108, 0), grey(160, 160, 164);
    DrawSliced(p, QRect(0, 0, 760, 603), Pic("img_panel_main.bmp"), 1, 1, 1, 1);

    // Header.
    DrawSliced(p, QRect(0, 0, 760, 47), Pic("img_panel_header.bmp"), 1, 1, 1, 1);
    p.drawImage(9, 5, Pic("Logo.png"));
    p.drawImage(729, 5, Pic("close.png"));
    Text(p, QRect(456, 8, 132, 10), QStringLiteral("SV-20417"), QColor(251, 129, 4), TextFont(7));
    Text(p, QRect(674, 6, 36, 12), QStringLiteral("Aide ?"), grey, TextFont(7));
    // The strip is 306 x 17, a row of 18 cells of 17 pixels; this takes the sixth, at x = 85.
    p.drawImage(455, 27, Pic("icones_conf.png").copy(5 * 17, 0, 17, 17));
    Text(p, QRect(475, 30, 99, 12), QStringLiteral("12/05/24 21:30"), black, TextFont(7));
    p.drawImage(628, 27, Pic("icones_conf.png").copy(6 * 17, 0, 17, 17));
    Text(p, QRect(650, 30, 99, 12), QStringLiteral("13/05/24 21:30"), black, TextFont(7));

    // Tab bar: the first tab is current, the second hovered.
    p.translate(0, 47);
    DrawSliced(p, QRect(0, 0, 760, 33), Pic("img_tab.bmp"), 10, 10, 1, 1);
    // Each rectangle ends at 12 + 21 = 33, the bottom of the bar, so the tabs touch the content
    // below. The current and the hovered tab share the lit face.
    const struct {
        const char* caption;
        QRect rect;
        bool lit;
    } tabs[] = {{"ACCUEIL", {15, 12, 82, 21}, true}, {"HISTORIQUE", {97, 12, 98, 21}, true},
                {"SAUVEGARDE", {196, 12, 107, 21}, false}, {"DONNEES", {304, 12, 83, 21}, false},
                {"CONFIGURATION", {388, 12, 123, 21}, false}};
    for (const auto& tab : tabs) {
        if (tab.lit)
            DrawSliced(p, tab.rect, Pic("img_tabbtn_c.bmp"), 4, 4, 4, 3);
        else
            DrawSliced(p, tab.rect, Pic("img_tabbtn.bmp"), 3, 3, 3, 3);
        Text(p, tab.rect, QString::fromLatin1(tab.caption), tab.lit ? QColor(250, 250, 250) : QColor(111, 111, 111),
             TextFont(8, true), Qt::AlignCenter);
    }

    // Content: a small pane with controls, a tree pane with check pictures and icons.
    p.translate(0, 33);
    DrawSliced(p, QRect(0, 0, 760, 465), Pic("img_panel_content.bmp"), 12, 12, 2, 2);
    // The picture is 210 high and the pane 435: the 22-pixel borders keep their size and the 166
    // rows between them stretch to 391.
    DrawSliced(p, QRect(12, 7, 240, 435), Pic("img_panel_small.bmp"), 22, 22, 22, 22);
    Text(p, QRect(20, 8, 224, 16), QStringLiteral("Ma sauvegarde"), Qt::white, TextFont(8));
    const char* const options[] = {"Fichiers caches", "Afficher les fichiers", "Option grisee", "Option cochee grisee"};
    // Runs in step with the captions above: the first two are enabled, the last two disabled,
    // which is why i < 2 picks the black text.
    const char* const checks[] = {"img_check.bmp", "img_check_ch.bmp", "img_check_d.bmp", "img_check_ch_d.bmp"};
    for (int i = 0; i < 4; ++i) {
        p.drawImage(24, 40 + i * 20, Pic(checks[i]));
        Text(p, QRect(44, 40 + i * 20, 180, 14), QString::fromLatin1(options[i]), i < 2 ? black : QColor(200, 200, 200), TextFont(8));
    }
    const char* const radios[] = {"img_radio.bmp", "img_radio_ch.bmp", "img_radio_d.bmp", "img_radio_ch_d.bmp"};
    for (int i = 0; i < 4; ++i)
        p.drawImage(24 + i * 24, 130, Pic(radios[i]));
    DrawSliced(p, QRect(24, 156, 150, 20), Pic("img_lineedit.bmp"), 1, 1, 1, 1);
    Text(p, QRect(29, 156, 140, 20), QStringLiteral("C:\\Documents"), black, TextFont(8), Qt::AlignVCenter);
    p.drawImage(QRect(176, 157, 17, 18), Pic("img_explorebtn.bmp"));
    p.drawImage(QRect(198, 157, 17, 18), Pic("img_explorebtn_c.bmp"));
    // The field ends at 24 + 98 = 122, where the button starts. The button's picture is 17 wide
    // and is squeezed to 16.
    DrawSliced(p, QRect(24, 186, 98, 20), Pic("img_combofield.bmp"), 3, 3, 3, 3);
    p.drawImage(QRect(122, 186, 16, 20), Pic("img_combobtn.bmp"));
    Text(p, QRect(34, 186, 80, 20), QStringLiteral("Lundi"), black, TextFont(8), Qt::AlignVCenter);
    DrawSliced(p, QRect(150, 186, 60, 20), Pic("img_lineedit.bmp"), 3, 3, 3, 3);
    Text(p, QRect(150, 186, 60, 20), QStringLiteral("21:30"), black, TextFont(8), Qt::AlignCenter);
    // A level of -1 marks a disabled button: no over picture and grey text. 0 is at rest, 128
    // halfway and 255 fully hovered.
    const struct {
        const char* text;
        QRect rect;
        const char* face;
        int level;   // hover level of the over picture, laid on the centre only
    } buttons[] = {{"Calculer", {24, 230, 90, 25}, "img_btn.bmp", 0}, {"Enregistrer", {122, 230, 100, 25}, "img_btn.bmp", 255},
                   {"Annuler", {24, 263, 90, 25}, "img_btn.bmp", 128}, {"Grise", {122, 263, 100, 25}, "img_btn.bmp", -1}};
    for (const auto& b : buttons) {
        DrawSliced(p, b.rect, Pic(b.face), 2, 2, 2, 2);
        if (b.level > 0) {
            // This format keeps colour apart from alpha, so the alpha can be replaced alone.
            // Writing to the image detaches it, and the fixture's picture stays as it was.
            QImage over = Pic("img_btn_c.bmp").convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < over.height(); ++y)
                for (int x = 0; x < over.width(); ++x)
                    over.setPixel(x, y, (over.pixel(x, y) & 0xFFFFFF) | uint(b.level) << 24);
            // The loop gives the see-through corners the same alpha as the rest, so the 2-pixel
            // border is left out here. That leaves 36 x 21 of the 40 x 25 picture, laid inside the
            // border of the button.
            p.drawImage(b.rect.adjusted(2, 2, -2, -2), over.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                        QRect(2, 2, 36, 21));
        }
        QColor text = b.level < 0 ? QColor(200, 200, 200) : black;
        // The caption darkens with the hover: level 0 gives alpha 150, 128 gives 150 + 52 = 202,
        // and 255 gives 255.
        if (b.level >= 0)
            text.setAlpha(150 + b.level * 105 / 255);
        Text(p, b.rect, QString::fromLatin1(b.text), text, TextFont(8), Qt::AlignCenter);
    }
    // A progress bar as the style draws it: groove, then chunks of 9 x 2.
    DrawSliced(p, QRect(24, 300, 175, 12), Pic("img_progress.bmp"), 2, 2, 2, 2);
    // Nine chunks, from x = 3 to 75. The whole 175 x 12 picture is squeezed into each 9 x 2 chunk.
    for (int x = 3; x < 3 + 9 * 9; x += 9)
        p.drawImage(QRect(24 + x, 305, 9, 2), Pic("img_progress_f.bmp"));

    DrawSliced(p, QRect(262, 7, 486, 450), Pic("empty.bmp"), 0, 0, 0, 0);
    // No brush is set, so drawRect draws the frame alone and the pane inside stays.
    p.setPen(QPen(QColor(160, 160, 160), 3));
    p.drawRect(QRect(263, 8, 484, 448));
    const struct {
        int depth;
        const char* check;
        int icon;
        const char* text;
    } rows[] = {{0, nullptr, 0, "MON PC"},        {1, "check/grayed.png", 0, "Bureau"},
                {2, "check/checked.png", 5, "Photos"}, {2, "check/unchecked.png", 5, "Musique"},
                {1, "check/semi_checked.png", 1, "Mes documents"}, {2, "check/Exchecked.png", 15, "brouillon.doc"},
                {2, "check/checked.png", 14, "rapport.pdf"}, {1, "check/unchecked.png", 2, "Favoris"},
                {1, "check/unchecked.png", 9, "Messagerie"}, {2, "check/checked.png", 10, "Windows Mail"},
                {2, "check/unchecked.png", 11, "Outlook"}, {2, "check/unchecked.png", 18, "ThunderBird"},
                {2, "check/unchecked.png", 19, "Eudora"}, {3, "check/unchecked.png", 17, "Carnet d'adresses"},
                {3, "check/checked.png", 6, "Boite de reception"}, {3, "check/unchecked.png", 22, "Message joint"},
                {1, "check/unchecked.png", 4, "C: (Disque local)"}, {2, "check/unchecked.png", 16, "efface.txt"},
                {2, "check/unchecked.png", 7, "Erreurs"}, {2, "check/unchecked.png", 12, "Configuration"},
                {2, "check/unchecked.png", 3, "Cookies"}};
    for (int i = 0; i < int(std::size(rows)); ++i) {
        // A level of depth moves the row 18 pixels right: at depth 2 the check is at 306, the icon
        // at 324 and the text at 344. The root has no check, but its icon and text keep the same
        // offsets.
        const int x = 270 + rows[i].depth * 18, y = 14 + i * 20;
        if (rows[i].check)
            p.drawImage(x, y + 2, Pic(rows[i].check));
        const int icon = rows[i].icon;
        // The sheet holds 5 x 5 icons of 16 pixels, numbered row by row: icon 22 is column 2 of
        // row 4, at (32, 64).
        p.drawImage(x + 18, y + 1, Pic("icones.png").copy(icon % 5 * 16, icon / 5 * 16, 16, 16));
        Text(p, QRect(x + 38, y, 300, 18), QString::fromLatin1(rows[i].text), black, TextFont(8), Qt::AlignVCenter);
    }
    // A vertical scroll bar: groove, handle (centre tiled), arrows in their 10 x 10 place.
    p.fillRect(QRect(727, 10, 18, 444), QColor(250, 250, 250));
    DrawSliced(p, QRect(727, 28, 18, 130), Pic("img_barVslide.bmp"), 1, 2, 2, 2, true);
    // The 18 x 18 arrow is shrunk to 10 x 10 and centred in the 18-pixel groove, 4 pixels in from
    // its sides and its end.
    p.drawImage(QRect(731, 14, 10, 10), Pic("img_barVup.bmp"));
    p.drawImage(QRect(731, 440, 10, 10), Pic("img_barVdown.bmp"));
    p.drawImage(QRect(650, 400, 10, 10), Pic("img_barVdown_d.bmp"));
    DrawSliced(p, QRect(440, 436, 200, 18), Pic("img_barHslide.bmp"), 2, 2, 1, 2, true);

    // Footer.
    p.translate(0, 465);
    DrawSliced(p, QRect(0, 0, 760, 58), Pic("img_panel_footer.bmp"), 3, 3, 3, 3);
    Text(p, QRect(10, 5, 110, 12), QStringLiteral("Nombre de fichiers :"), black, TextFont(7));
    Text(p, QRect(10, 25, 110, 12), QStringLiteral("Volume :"), black, TextFont(7));
    // Each pair is the top of a bar and its filled length in pixels. A chunk that starts within
    // the length is drawn whole: 120 gives 14 chunks and 51 gives 6.
    for (const auto& bar : {std::pair{5, 120}, std::pair{25, 51}}) {
        DrawSliced(p, QRect(120, bar.first, 175, 12), Pic("img_progress.bmp"), 2, 2, 2, 2);
        for (int x = 3; x < 3 + bar.second; x += 9)
            p.drawImage(QRect(120 + x, bar.first + 5, 9, 2), Pic("img_progress_f.bmp"));
    }
    Text(p, QRect(120, 5, 175, 12), QStringLiteral("128 / 212"), black, TextFont(7), Qt::AlignCenter);
    Text(p, QRect(10, 40, 80, 12), QStringLiteral("En cours : "), black, TextFont(7));
    Text(p, QRect(92, 40, 32, 12), QStringLiteral("42%"), black, TextFont(7), Qt::AlignRight);
    Text(p, QRect(128, 40, 300, 12), QStringLiteral("C:\\Documents\\rapport.pdf"), black, TextFont(7));
    Text(p, QRect(275, 10, 440, 15), QStringLiteral("Sauvegarde en cours"), orange, TextFont(8, true));
    Text(p, QRect(275, 25, 335, 15), QStringLiteral("Envoi des fichiers modifies"), black, TextFont(7));
    p.drawImage(627, 5, Pic("poweredBy.png"));
    p.drawImage(735, 38, Pic("animlogo.png").copy(0, 0, 16, 16));
    // Painting ends before the image is handed on; the painter would otherwise stay active on it
    // until the end of the test.
    p.end();
    EXPECT_TRUE(SaveScreenshotImage(window, QStringLiteral("skin-mock-main")));
}

// The boxes of their own: message box, notice, progress box, advanced selection, splash.
TEST_F(SkinSheetTest, BoxesMock)
{
    // Places here are absolute on the sheet; the painter is never moved.
    QImage sheet(1140, 720, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(90, 96, 104));
    QPainter p(&sheet);
    const QColor black(0, 0, 0);

    DrawSliced(p, QRect(20, 20, 330, 140), Pic("img_popup.bmp"), 7, 7, 7, 7);
    Text(p, QRect(80, 45, 250, 50), QStringLiteral("Enregistrer les modifications apportees a votre selection ?"),
         black, TextFont(8), Qt::TextWordWrap);
    for (const auto& b : {std::pair{"Oui", 130}, std::pair{"Non", 190}}) {
        DrawSliced(p, QRect(b.second, 110, 50, 25), Pic("img_btn.bmp"), 2, 2, 2, 2);
        // Alpha 150 is the caption of a button at rest, as for level 0 in the main window mock.
        Text(p, QRect(b.second, 110, 50, 25), QString::fromLatin1(b.first), QColor(0, 0, 0, 150), TextFont(8), Qt::AlignCenter);
    }
    for (int i = 0; i < 2; ++i) {
        // The second box has the picture's own 147 x 79. The first is cut down to 90 x 40, with
        // its borders kept at 7, and gets no text.
        const QRect box(380 + i * 170, 20, i ? 147 : 90, i ? 79 : 40);   // rising, then shown
        DrawSliced(p, box, Pic("syspop.bmp"), 7, 7, 7, 7);
        if (i)
            Text(p, QRect(box.x() + 15, box.y() + 25, 117, 39), QStringLiteral("Sauvegarde terminee"), Qt::white,
                 TextFont(8, true), Qt::TextWordWrap);
    }
    DrawSliced(p, QRect(720, 20, 241, 178), Pic("img_panel_progress.bmp"), 1, 1, 1, 1);
    DrawSliced(p, QRect(754, 60, 175, 12), Pic("img_progress.bmp"), 2, 2, 2, 2);
    for (int x = 3; x < 3 + 9 * 11; x += 9)
        p.drawImage(QRect(754 + x, 65, 9, 2), Pic("img_progress_f.bmp"));
    DrawSliced(p, QRect(765, 84, 152, 80), Pic("empty.bmp"), 0, 0, 0, 0);
    Text(p, QRect(785, 104, 112, 40), QStringLiteral("Arborescence en cours de construction"), black, TextFont(7),
         Qt::AlignCenter | Qt::TextWordWrap);

    DrawSliced(p, QRect(20, 220, 712, 450), Pic("img_panel_filter.bmp"), 1, 1, 1, 1);
    // Panes 124 high every 132 pixels leave 8 between them.
    for (int i = 0; i < 3; ++i) {
        DrawSliced(p, QRect(32, 232 + i * 132, 220, 124), Pic("img_panel_small.bmp"), 22, 22, 22, 22);
        Text(p, QRect(40, 233 + i * 132, 200, 16), QStringLiteral("Filtre personnel %1").arg(i + 1), Qt::white, TextFont(8));
    }
    DrawSliced(p, QRect(262, 232, 458, 400), Pic("empty.bmp"), 0, 0, 0, 0);
    // Each row pairs one check state with one of the first five 16-pixel cells of the journal
    // strip.
    for (int i = 0; i < 5; ++i) {
        const char* const checks[] = {"check/unchecked.png", "check/checked.png", "check/Exchecked.png", "check/grayed.png",
                                      "check/semi_checked.png"};
        p.drawImage(272, 242 + i * 20, Pic(checks[i]));
        p.drawImage(290, 240 + i * 20, Pic("journaux.png").copy(i * 16, 0, 16, 12));
        p.drawImage(310, 240 + i * 20, Pic("version.png"));
    }
    p.drawImage(750, 240, Pic("splash.bmp"));
    p.drawImage(750, 480, Pic("img_taskbar.png"));
    // The 128-pixel strip holds eight frames of 16, set out 22 apart to leave 6 pixels between
    // them.
    for (int i = 0; i < 8; ++i)
        p.drawImage(810 + i * 22, 496, Pic("animlogo.png").copy(i * 16, 0, 16, 16));
    p.end();
    EXPECT_TRUE(SaveScreenshotImage(sheet, QStringLiteral("skin-mock-boxes")));
}

} // namespace
