// The application style: the enciphered picture loader, the skin's slots and
// what the style draws from them.

#include "WidgetFixture.h"

#include "base/Crypt.h"
#include "gui/kit/Button.h"
#include "gui/kit/ButtonOption.h"
#include "gui/kit/SkinButtons.h"
#include "gui/ProgramSkin.h"
#include "gui/kit/StyleCrypt.h"
#include "support/RecordingSink.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <array>

namespace {

// Text styles whose letters are drawn without smoothing, so every letter
// pixel has exactly the style's colour.
std::array<TextStyle, 16> SharpTextStyles()
{
    // Only entries 4 to 7 are filled; the others stay default-constructed. The tests compare
    // against these colours: 4 is black for push button labels, 5 and 6 are the bold tab styles, 7
    // is the light grey of disabled labels.
    std::array<TextStyle, 16> styles;
    const QColor colours[] = {{0, 0, 0}, {250, 250, 250}, {111, 111, 111}, {200, 200, 200}};
    // The colour index trails the style index by 4, so style 5 gets colours[1], which is (250,
    // 250, 250), and style 7 gets colours[3], which is (200, 200, 200).
    for (int i = 4; i < 8; ++i) {
        QFont font(QStringLiteral("Helvetica"), 8, i == 5 || i == 6 ? QFont::Bold : QFont::Normal);
        font.setStyleStrategy(QFont::NoAntialias);
        styles[size_t(i)] = TextStyle(font, colours[i - 4]);
    }
    return styles;
}

QPixmap Solid(const QSize& size, const QColor& colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// A colour of its own for every slot, so a pixel tells which slot drew it.
QColor SlotColour(int slot)
{
    // Red grows by 5 per slot, which alone keeps two slots from sharing a colour. Slot 12 gives
    // (90, 172, 204) and slot 14 gives (100, 164, 128). Red leaves the valid range from slot 46 on
    // (30 + 46 * 5 = 260), so a skin that large needs another formula.
    return QColor(30 + slot * 5, 220 - slot * 4, 60 + (slot * 37) % 150);
}

// Colours that differ by at most 1 in each channel (rounding of blends).
bool Near(QRgb a, QRgb b)
{
    // Alpha gets no tolerance: a pixel that is slightly transparent where an opaque one is
    // expected must still fail.
    return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 && qAbs(qBlue(a) - qBlue(b)) <= 1 &&
           qAlpha(a) == qAlpha(b);
}

// What a drawing left on a transparent canvas: its colours and where.
struct Painted {
    QSet<QRgb> colours;
    QRect bounds;
};

// Gathers the distinct colours of the pixels that are not fully transparent, and the smallest
// rectangle around them. An untouched canvas gives an empty set and a null rectangle, which tests
// use to express "nothing was drawn".
Painted PaintedPixels(const QImage& image)
{
    Painted painted;
    // Colours are compared unpremultiplied, so a half-transparent letter reads as its own colour
    // plus its alpha, for example black with alpha 150.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) == 0)
                continue;
            painted.colours.insert(argb.pixel(x, y));
            // Uniting with a null rectangle yields the other operand, so the first painted pixel
            // sets the bounds without a special case.
            painted.bounds |= QRect(x, y, 1, 1);
        }
    }
    return painted;
}

// Fixture for the drawing tests. No skin file is read for the pictures: the constructor body puts
// a one-colour pixmap in each slot, so the colour of a drawn pixel names the slot it came from.
class StyleTest : public WidgetTest {
protected:
    // The pictures are written through the pointer that SkinPixmap() returns, so that pointer must
    // lead to the style's own slot. A test may overwrite a single slot in the same way before it
    // draws.
    StyleTest()
    {
        for (int slot = 0; slot < C_RJStyle::kSlotCount; ++slot)
            *style.SkinPixmap(slot) = Solid(QSize(40, 25), SlotColour(slot));
    }

    // The canvas starts transparent by default because PaintedPixels() takes any pixel with a
    // non-zero alpha as drawn. An opaque fill would count as painted from edge to edge.
    QImage Canvas(const QSize& size, const QColor& fill = Qt::transparent) const
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(fill);
        return image;
    }
    static QRgb Rgb(int slot) { return SlotColour(slot).rgb(); }

    // Must stay declared before the style, which is handed a pointer to this array: members are
    // built in the order of declaration and destroyed in reverse, so the array is there for the
    // style's whole life.
    std::array<TextStyle, 16> textStyles = SharpTextStyles();
    C_RJStyleCrypt style{textStyles.data(), QColor(60, 145, 210), QColor(252, 252, 255), QString()};
};

// ---- The loader --------------------------------------------------------

class LoaderTest : public WidgetTest {
protected:
    // A private copy of the skin, so the tests can add, damage and remove files in it. File names
    // are appended directly, so the path has to end with a slash. It is declared before the style,
    // whose constructor takes it.
    const QString folder = CopyPackedSkin(env.Path("skin/"));
    RecordingLogger log{4};
    std::array<TextStyle, 16> textStyles;
    C_RJStyleCrypt style{textStyles.data(), QColor(60, 145, 210), QColor(252, 252, 255), folder};
};

// Runs the loader over good, missing, unopenable and damaged files. For each it checks the
// returned picture, the success flag and the line logged. The damaged files are derived from a
// good one, so that a single property is wrong in each.
TEST_F(LoaderTest, EachKindOfFileGivesItsPictureFlagAndLine)
{
    const QByteArray picture = ReadAll(folder + "close.png.dat");
    QByteArray badTag = picture;
    // Changes the first byte only; the rest of the file is still that of a loadable picture.
    badTag[0] = 'X';
    QByteArray longLength = picture;
    // Raises one byte of the header and leaves the amount of data as it was. The loader must
    // refuse the file with a log line and a null picture.
    longLength[4] = '\x7f';
    WriteAll(folder + "badtag.png.dat", badTag);
    // Six bytes are too few to decode, so this covers a file that ends early.
    WriteAll(folder + "short.png.dat", picture.left(6));
    WriteAll(folder + "longlength.png.dat", longLength);
    // Enciphered correctly, but the plain content is no image. This reaches the last step, where
    // the deciphered bytes have to be read as a picture.
    WriteAll(folder + "text.png.dat", CryptBuffer(QByteArray("no picture in here")));
    // A directory passes a test for existence and then fails to open, which separates "cannot
    // open" from "does not exist" in the expected lines.
    QDir().mkpath(folder + "folder.png.dat");   // exists, cannot be opened as a file

    const QString line = QStringLiteral("-Error-C_RJStyleCrypt::LoadFromCryptData() > ");
    // Failures come in two forms. A missing file or an empty name gives a white picture of 1 x 1,
    // while a file that is there but unusable gives a null picture. The flag is false in both, so
    // callers cannot rely on isNull() alone to notice a failure.
    const struct {
        const char* name;
        bool ok;
        QSize size;     // null picture when empty
        QString logged;   // "" for no line
    } cases[] = {
        {"close.png", true, {11, 11}, ""},
        {"check/checked.png", true, {13, 13}, ""},
        {"missing.png", false, {1, 1}, line + "missing.png.dat does not exist"},
        {"", false, {1, 1}, ""},
        {"folder.png", false, {}, line + "cannot open folder.png.dat"},
        {"badtag.png", false, {}, line + "cannot decode badtag.png.dat"},
        {"short.png", false, {}, line + "cannot decode short.png.dat"},
        {"longlength.png", false, {}, line + "cannot decode longlength.png.dat"},
        {"text.png", false, {}, line + "cannot decode text.png.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log keeps growing over the cases, so its length is noted here and only the entries
        // added after this point are judged.
        const size_t before = log.Entries().size();
        // Starts as the opposite of the expected result, so a call that never writes the flag
        // fails the comparison.
        bool ok = !c.ok;
        // The call is static and gets only a name without the ".dat" ending. The files it is
        // expected to find are those in the folder given to the fixture's style.
        const QPixmap loaded = C_RJStyleCrypt::LoadFromCryptData(QString::fromLatin1(c.name), &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(loaded.isNull(), c.size.isEmpty());
        if (!c.size.isEmpty()) {
            EXPECT_EQ(loaded.size(), c.size);
        }
        if (c.size == QSize(1, 1)) {
            EXPECT_EQ(loaded.toImage().pixel(0, 0), qRgb(255, 255, 255));
        }
        const auto entries = log.Entries();
        const std::vector<std::pair<int, QString>> added(entries.begin() + long(before), entries.end());
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(added.empty());
        } else {
            // Fatal on purpose: the next line reads added[0], which must not happen on an empty
            // list.
            ASSERT_EQ(added.size(), 1u);
            EXPECT_EQ(added[0], std::make_pair(1, c.logged));
        }
    }
}

TEST_F(LoaderTest, ProgramSkinLoadsWhole)
{
    // ProgramSkinNames() supplies the picture names for the slots. This test ties that list to the
    // packed files: a name without its file would make LoadSkin() return false and leave a line in
    // the log.
    EXPECT_TRUE(style.LoadSkin(ProgramSkinNames()));
    for (int slot = 0; slot < C_RJStyle::kSlotCount; ++slot)
        EXPECT_FALSE(style.SkinPixmap(slot)->isNull()) << slot;
    EXPECT_TRUE(log.Entries().empty());
}

// The first named picture that fails ends the loading: the slots after it stay empty.
TEST_F(LoaderTest, MissingPictureStopsTheSkinAtItsSlot)
{
    // Removes the picture of the LineEdit slot, which lies between the two ranges checked below.
    QFile::remove(folder + "img_lineedit.bmp.dat");
    EXPECT_FALSE(style.LoadSkin(ProgramSkinNames()));
    // Width is tested rather than isNull() because a missing file leaves a picture of 1 x 1, which
    // is not null either. Slots 0 and 1 are not looked at here.
    for (int slot = 2; slot <= 20; ++slot)
        EXPECT_GT(style.SkinPixmap(slot)->width(), 1) << slot;
    // The failing slot itself keeps the loader's 1 x 1 picture; only the slots behind it are null.
    EXPECT_EQ(style.SkinPixmap(C_RJStyle::LineEdit)->size(), QSize(1, 1));
    for (int slot = 22; slot < C_RJStyle::kSlotCount; ++slot)
        EXPECT_TRUE(style.SkinPixmap(slot)->isNull()) << slot;
    EXPECT_TRUE(log.Has("img_lineedit.bmp.dat does not exist"));
}

// ---- What the style draws ----------------------------------------------

// A push button's face, hover highlight and label: the face is slot 12, the
// hover picture (slot 14) shows on the centre piece only, at the fade level.
TEST_F(StyleTest, PushButtonFaceAndLabel)
{
    const QColor face = SlotColour(C_RJStyle::ButtonFace), over = SlotColour(C_RJStyle::ButtonHover);
    // The expected blend of face and hover picture, with level 255 meaning hover only. Adding 127
    // before dividing rounds to the nearest value. At level 128 red goes from 90 towards 100: (100
    // * 128 + 90 * 127 + 127) / 255 = 95.
    const auto mix = [&](int level) {
        const auto channel = [&](int a, int b) { return (b * level + a * (255 - level) + 127) / 255; };
        return qRgb(channel(face.red(), over.red()), channel(face.green(), over.green()),
                    channel(face.blue(), over.blue()));
    };
    const QStyle::State enabled = QStyle::State_Enabled;
    // The label's alpha rises with the level from 150 to 255 and fits 150 + level * 105 / 255, cut
    // to an integer: level 128 gives 202 and level 60 gives 174. Pressing or disabling the button
    // brings back the plain face at any level, but a pressed label keeps the alpha of its level. A
    // disabled label is opaque in the colour of text style 7.
    const struct {
        const char* name;
        bool fading;   // the option of a C_RJButton, with its level
        int level;
        QStyle::State state;
        QRgb centre;
        QRgb label;
        QPoint shift;   // of the label against the button at rest
    } cases[] = {
        {"at rest", true, 0, enabled | QStyle::State_Raised, face.rgb(), qRgba(0, 0, 0, 150), {0, 0}},
        {"half hovered", true, 128, enabled | QStyle::State_Raised | QStyle::State_MouseOver, mix(128),
         qRgba(0, 0, 0, 202), {0, 0}},
        {"fully hovered", true, 255, enabled | QStyle::State_Raised | QStyle::State_MouseOver, over.rgb(),
         qRgba(0, 0, 0, 255), {0, 0}},
        {"fading out", true, 60, enabled | kFadeStateMask, mix(60), qRgba(0, 0, 0, 174), {0, 0}},
        {"pressed", true, 0, enabled | QStyle::State_Sunken, face.rgb(), qRgba(0, 0, 0, 150), {1, 1}},
        {"pressed while hovered", true, 255, enabled | QStyle::State_Sunken | QStyle::State_MouseOver, face.rgb(),
         qRgba(0, 0, 0, 255), {1, 1}},
        {"disabled", true, 255, QStyle::State_Raised, face.rgb(), qRgb(200, 200, 200), {0, 0}},
        {"plain button hovered", false, 0, enabled | QStyle::State_Raised | QStyle::State_MouseOver, face.rgb(),
         qRgba(0, 0, 0, 150), {0, 0}},
    };
    const QRect rect(0, 0, 90, 25);
    // Filled by the first case and then used as the reference for the label's shift, so the case
    // at rest must stay first in the table.
    QRect rest;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        C_RJButtonOption fading;
        QStyleOptionButton plain;
        // The style sees just a QStyleOptionButton in either case and must find out by itself
        // whether a fade level comes with it. The level set on the next line has no effect on the
        // plain option.
        QStyleOptionButton& option = c.fading ? fading : plain;
        fading.fadeLevel = c.level;
        option.rect = rect;
        option.state = c.state;
        option.text = QStringLiteral("HHHH");

        QImage panel = Canvas(rect.size());
        {
            // The painter lives in its own block so that it has finished with the image before
            // pixels are read from it.
            QPainter painter(&panel);
            style.drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter);
        }
        // Borders of 2: the outer ring is the face, the centre shows the hover picture.
        EXPECT_EQ(panel.pixel(0, 0), face.rgb());
        // In a button of 90 x 25 with borders of 2, the centre covers x from 2 to 87 and y from 2
        // to 22. The points below are its two opposite corners, and (1, 12) is the last column of
        // the left border.
        EXPECT_EQ(panel.pixel(89, 24), face.rgb());
        EXPECT_EQ(panel.pixel(1, 12), face.rgb());
        EXPECT_PRED2(Near, panel.pixel(2, 2), c.centre);
        EXPECT_PRED2(Near, panel.pixel(87, 22), c.centre);

        QImage label = Canvas(rect.size());
        {
            QPainter painter(&label);
            style.drawControl(QStyle::CE_PushButtonLabel, &option, &painter);
        }
        const Painted painted = PaintedPixels(label);
        // Exactly one colour is allowed, so a label drawn twice or with smoothed edges fails as
        // well. Black keeps its value at any alpha, which makes an exact comparison possible here.
        EXPECT_EQ(painted.colours, QSet<QRgb>{c.label});
        if (rest.isNull())
            rest = painted.bounds;
        EXPECT_EQ(painted.bounds, rest.translated(c.shift));
    }
}

// The toolkit's dialogs mark a button's shortcut letter with "&": the label
// shows the letters as without the mark (the shortcut's underline below them).
TEST_F(StyleTest, PushButtonLabelDrawsNoShortcutMark)
{
    // Index 0 holds the text with the mark and index 1 the same text without it.
    QImage labels[2];
    const QString texts[] = {QStringLiteral("&Choisir"), QStringLiteral("Choisir")};
    for (int k = 0; k < 2; ++k) {
        QStyleOptionButton option;
        option.rect = QRect(0, 0, 90, 25);
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        option.text = texts[k];
        labels[k] = Canvas(option.rect.size());
        QPainter painter(&labels[k]);
        style.drawControl(QStyle::CE_PushButtonLabel, &option, &painter);
    }
    // The comparison is cut to the area of the unmarked letters. The underline lies below them and
    // would otherwise make the two images differ.
    const QRect letters = PaintedPixels(labels[1]).bounds;
    ASSERT_FALSE(letters.isEmpty());
    EXPECT_EQ(labels[0].copy(letters), labels[1].copy(letters));
}

// A plain push button looks as a fading one at rest.
TEST_F(StyleTest, PlainPushButtonDrawsAsLevelZero)
{
    QPushButton plain(QStringLiteral("Annuler"));
    C_RJButton fading(QStringLiteral("Annuler"));
    // The cast gives both list elements one pointer type, without which the loop's list has no
    // common type.
    for (QPushButton* button : {&plain, static_cast<QPushButton*>(&fading)}) {
        button->setStyle(&style);
        button->resize(90, 25);
        // Marks both buttons as being under the mouse, so their options carry the hover state. The
        // plain one must not light up, and the fading one is still at level 0 because no mouse
        // event has reached it.
        button->setAttribute(Qt::WA_UnderMouse);
    }
    EXPECT_EQ(plain.grab().toImage(), fading.grab().toImage());
}

TEST_F(StyleTest, IndicatorsTakeTheirStatesPicture)
{
    using S = QStyle;
    // Hovering counts only while the element is enabled: the folder and the tab return to their
    // normal picture when State_Enabled is absent. A checked tab stays lit even when disabled.
    const struct {
        QStyle::PrimitiveElement element;
        QStyle::State state;
        int slot;
    } cases[] = {
        {S::PE_IndicatorCheckBox, S::State_Enabled | S::State_Off, C_RJStyle::CheckOff},
        {S::PE_IndicatorCheckBox, S::State_Enabled | S::State_On, C_RJStyle::CheckOn},
        {S::PE_IndicatorCheckBox, S::State_Enabled | S::State_NoChange, C_RJStyle::CheckPartly},
        {S::PE_IndicatorCheckBox, S::State_Off, C_RJStyle::CheckOffDisabled},
        {S::PE_IndicatorCheckBox, S::State_On, C_RJStyle::CheckOnDisabled},
        {S::PE_IndicatorCheckBox, S::State_NoChange, C_RJStyle::CheckPartlyDisabled},
        {S::PE_IndicatorRadioButton, S::State_Enabled | S::State_Off, C_RJStyle::RadioOff},
        {S::PE_IndicatorRadioButton, S::State_Enabled | S::State_On, C_RJStyle::RadioOn},
        {S::PE_IndicatorRadioButton, S::State_Off, C_RJStyle::RadioOffDisabled},
        {S::PE_IndicatorRadioButton, S::State_On, C_RJStyle::RadioOnDisabled},
        {S::PE_IndicatorArrowUp, S::State_Enabled, C_RJStyle::ArrowUp},
        {S::PE_IndicatorArrowRight, S::State_Enabled, C_RJStyle::ArrowRight},
        {S::PE_IndicatorArrowDown, S::State_None, C_RJStyle::ArrowDownDisabled},
        {S::PE_IndicatorArrowLeft, S::State_None, C_RJStyle::ArrowLeftDisabled},
        {C_RJOpenFileDialogButton::kElement, S::State_Enabled, C_RJStyle::Folder},
        {C_RJOpenFileDialogButton::kElement, S::State_Enabled | S::State_MouseOver, C_RJStyle::FolderHovered},
        {C_RJOpenFileDialogButton::kElement, S::State_MouseOver, C_RJStyle::Folder},
        {C_RJTabButton::kPanelElement, S::State_Enabled, C_RJStyle::Tab},
        {C_RJTabButton::kPanelElement, S::State_Enabled | S::State_On, C_RJStyle::TabLit},
        {C_RJTabButton::kPanelElement, S::State_Enabled | S::State_MouseOver, C_RJStyle::TabLit},
        {C_RJTabButton::kPanelElement, S::State_Enabled | S::State_Sunken, C_RJStyle::TabLit},
        {C_RJTabButton::kPanelElement, S::State_On, C_RJStyle::TabLit},
        {C_RJTabButton::kPanelElement, S::State_MouseOver, C_RJStyle::Tab},
    };
    // Check boxes and radio buttons are drawn unscaled at the rectangle's
    // corner, the others fill it.
    *style.SkinPixmap(C_RJStyle::CheckOff) = Solid(QSize(13, 13), SlotColour(C_RJStyle::CheckOff));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << std::hex << c.element << ", state " << c.state);
        const bool indicator = c.element == S::PE_IndicatorCheckBox || c.element == S::PE_IndicatorRadioButton;
        // Read from the slot instead of written as a constant, because CheckOff has just become 13
        // x 13 while the other slots still hold 40 x 25.
        const QSize picture = style.SkinPixmap(c.slot)->size();
        QStyleOptionButton option;
        // Leaves a margin of 5 pixels on all sides of the 70 x 40 canvas, so drawing outside the
        // rectangle shows up in the bounds.
        option.rect = QRect(5, 5, 60, 30);
        option.state = c.state;
        QImage image = Canvas(QSize(70, 40));
        {
            QPainter painter(&image);
            style.drawPrimitive(c.element, &option, &painter);
        }
        const QRect expected = indicator ? QRect(QPoint(5, 5), picture) : option.rect;
        const Painted painted = PaintedPixels(image);
        EXPECT_EQ(painted.colours, QSet<QRgb>{Rgb(c.slot)});
        EXPECT_EQ(painted.bounds, expected);
    }
}

// A tab's label takes text style 6 when light, 5 when checked (enabled or
// not) and 7 when disabled.
TEST_F(StyleTest, TabButtonPictureAndLabel)
{
    using S = QStyle;
    // Checked wins over disabled for the label: State_On without State_Enabled still takes style
    // 5. Hovering lights the picture but leaves the label in style 6.
    const struct {
        QStyle::State state;
        int slot;
        int textStyle;
    } cases[] = {
        {S::State_Enabled | S::State_Raised, C_RJStyle::Tab, 6},
        {S::State_Enabled | S::State_On, C_RJStyle::TabLit, 5},
        {S::State_Enabled | S::State_MouseOver, C_RJStyle::TabLit, 6},
        {S::State_On, C_RJStyle::TabLit, 5},
        {S::State_Raised, C_RJStyle::Tab, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << std::hex << c.state);
        QStyleOptionButton option;
        option.rect = QRect(0, 0, 98, 21);
        option.state = c.state;
        option.text = QStringLiteral("ACCUEIL");
        QImage image = Canvas(option.rect.size());
        {
            QPainter painter(&image);
            style.drawControl(C_RJTabButton::kElement, &option, &painter);
        }
        const Painted painted = PaintedPixels(image);
        // The set must hold just these two colours, the slot's and the label's, so a second
        // picture shining through would be noticed.
        EXPECT_EQ(painted.colours, (QSet<QRgb>{Rgb(c.slot), textStyles[size_t(c.textStyle)].Colour().rgb()}));
        // A point near the corner, away from the centred letters, shows that the picture lies
        // there and not text.
        EXPECT_EQ(image.pixel(1, 1), Rgb(c.slot));
    }
}

// A spin box (the time editor) shows its field picture and no arrows.
TEST_F(StyleTest, SpinBoxShowsTheFieldOnly)
{
    QStyleOptionSpinBox option;
    option.rect = QRect(0, 0, 80, 22);
    option.state = QStyle::State_Enabled;
    // The option asks for all parts and allows both steps, so arrows missing from the result are
    // the style's decision and not the caller's.
    option.subControls = QStyle::SC_All;
    option.frame = true;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    QImage image = Canvas(option.rect.size());
    {
        QPainter painter(&image);
        style.drawComplexControl(QStyle::CC_SpinBox, &option, &painter);
    }
    // The picture is expected to cover the edit field as laid out without a frame, although the
    // option drawn has one. The expected rectangle therefore comes from a copy with the frame
    // switched off.
    QStyleOptionSpinBox frameless = option;
    frameless.frame = false;
    const Painted painted = PaintedPixels(image);
    EXPECT_EQ(painted.colours, QSet<QRgb>{Rgb(C_RJStyle::LineEdit)});
    EXPECT_EQ(painted.bounds, style.subControlRect(QStyle::CC_SpinBox, &frameless, QStyle::SC_SpinBoxEditField, nullptr));
}

TEST_F(StyleTest, ProgressBarPictures)
{
    QStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 175, 12);
    const struct {
        QStyle::State state;
        // A disabled bar takes the chunk picture for its groove, so it looks filled along its
        // whole length.
        int slot;
    } grooves[] = {{QStyle::State_Enabled, C_RJStyle::ProgressGroove}, {QStyle::State_None, C_RJStyle::ProgressChunk}};
    for (const auto& g : grooves) {
        option.state = g.state;
        QImage image = Canvas(option.rect.size());
        QPainter painter(&image);
        style.drawControl(QStyle::CE_ProgressBarGroove, &option, &painter);
        // Ended by hand because the painter stays in scope while the image is read below.
        painter.end();
        EXPECT_EQ(PaintedPixels(image).colours, QSet<QRgb>{Rgb(g.slot)});
        EXPECT_EQ(PaintedPixels(image).bounds, option.rect);
    }
    // A chunk loses 2 pixels at its top and at its bottom; one too low for that shows nothing.
    const struct {
        QRect chunk;
        QRect painted;
    } chunks[] = {{{3, 3, 9, 6}, {3, 5, 9, 2}}, {{3, 3, 9, 4}, {}}, {{3, 3, 9, 3}, {}}};
    for (const auto& c : chunks) {
        option.rect = c.chunk;
        QImage image = Canvas(QSize(20, 12));
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_IndicatorProgressChunk, &option, &painter);
        painter.end();
        EXPECT_EQ(PaintedPixels(image).bounds, c.painted) << c.chunk.height();
    }
}

// Copies keep the fade level of a fading button's option; any other option,
// a plain copy of a fading one included, has level 0.
TEST_F(StyleTest, ButtonOptionCopies)
{
    C_RJButtonOption fading;
    fading.fadeLevel = 77;
    fading.rect = QRect(1, 2, 3, 4);
    // Copying into the toolkit's own type drops the fade level, and building a fading option from
    // that copy later cannot bring it back.
    const QStyleOptionButton plainCopy(fading);
    const QStyleOptionButton& asButton = fading;
    // The second one is built through a reference of the base type that still refers to the fading
    // option. Its level must survive, so the constructor has to look at what the option really is
    // and not at the declared type.
    const C_RJButtonOption copy(fading), fromButton(asButton), fromPlain(plainCopy);
    C_RJButtonOption assigned;
    assigned = fading;
    const QStyleOption other;
    const struct {
        const char* name;
        const QStyleOption* option;
        int level;
    } cases[] = {
        {"fading", &fading, 77},         {"copy", &copy, 77},           {"copy of its button part", &fromButton, 77},
        {"assigned", &assigned, 77},     {"plain copy", &plainCopy, 0}, {"made from the plain copy", &fromPlain, 0},
        {"other option", &other, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FadeLevelOf(c.option), c.level) << c.name;
        // The fields inherited from the toolkit's option must be copied along with the level, and
        // the rectangle serves as the sample for them.
        EXPECT_EQ(c.option->rect, c.option == &other ? QRect() : QRect(1, 2, 3, 4)) << c.name;
    }
    // Toolkit code that expects an ordinary button option must still recognise the fading one and
    // get the same object back.
    EXPECT_EQ(qstyleoption_cast<const QStyleOptionButton*>(&fading), &fading);
}

TEST_F(StyleTest, PaletteRoles)
{
    const QPalette palette = style.standardPalette();
    // Highlight and Button are the two colours passed to the style's constructor in the fixture.
    // The roles are the same in all three groups, so a disabled widget gets no palette colours of
    // its own for them.
    const struct {
        QPalette::ColorRole role;
        QColor colour;
    } cases[] = {
        {QPalette::Window, {224, 223, 228}},  {QPalette::Base, {255, 255, 255}},
        {QPalette::AlternateBase, {224, 223, 228}}, {QPalette::HighlightedText, {250, 250, 250}},
        {QPalette::Highlight, {60, 145, 210}}, {QPalette::Midlight, {255, 255, 255}},
        {QPalette::Mid, {255, 255, 255}},      {QPalette::Light, {230, 230, 230}},
        {QPalette::Shadow, {224, 223, 228}},   {QPalette::Button, {252, 252, 255}},
    };
    for (const auto& c : cases)
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(palette.color(group, c.role), c.colour) << "role " << c.role << ", group " << group;
}

TEST_F(StyleTest, Metrics)
{
    const struct {
        QStyle::PixelMetric metric;
        int value;
    } cases[] = {
        {QStyle::PM_SpinBoxFrameWidth, 1},    {QStyle::PM_ScrollBarExtent, 18},
        {QStyle::PM_ScrollBarSliderMin, 18},  {QStyle::PM_SliderControlThickness, 18},
        {QStyle::PM_SliderLength, 18},        {QStyle::PM_SliderTickmarkOffset, 18},
        {QStyle::PM_SliderSpaceAvailable, 18}, {QStyle::PM_HeaderMargin, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(style.pixelMetric(c.metric), c.value) << c.metric;
    QStyleOptionSlider slider;
    // The contents size of 100 x 30 is ignored: a slider always comes out as the 18 x 18 square
    // that agrees with the metrics above.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_Slider, &slider, QSize(100, 30)), QSize(18, 18));
}

} // namespace
