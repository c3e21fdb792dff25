/*
 * Paints widgets from a table of skin pictures on top of Qt's Windows style. Qt enters through
 * drawPrimitive, drawControl and drawComplexControl; each handles the elements it has a drawing
 * for and passes the rest to QProxyStyle. Most pictures go through Sliced, which turns a rectangle
 * and a slot number into nine pieces and has DrawSlices paint them. Labels combine the borrowed
 * text styles with a fresh standardPalette whose Text role is replaced. The drawing code only
 * reads m_pictures, which starts out as null pixmaps, so the slots must be filled before the first
 * paint.
 */
#include "gui/kit/Style.h"

#include "gui/kit/ButtonOption.h"
#include "gui/kit/SkinButtons.h"
#include "gui/kit/TextStyle.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {

// Text styles of the button label and of the tab label (light, lit, disabled).
constexpr int kButtonText = 4;
constexpr int kTabLitText = 5;
constexpr int kTabText = 6;
constexpr int kTabDisabledText = 7;

const QColor kSurface(250, 250, 250);
const QColor kDisabledText(200, 200, 200);

// The text opacity of a push button's label rises with the hover level.
int LabelAlpha(int level)
{
    // Level 0 gives 150, level 128 gives 150 + 52 = 202 and level 255 gives 255. Multiplying
    // before dividing keeps the integer division from dropping the whole rise.
    return 150 + level * 105 / 255;
}

// The whole picture stretched into the rectangle, which may have no area
// left once shrunk.
void Stretch(QPainter* painter, const QRect& target, const QPixmap& picture)
{
    if (!target.isEmpty())
        painter->drawPixmap(target, picture);
}

// The colour of a role in every group.
void SetRole(QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
    palette.setColor(QPalette::All, role, colour);
}

} // namespace

// QProxyStyle takes ownership of the created Windows style. The text styles stay a bare pointer
// that is indexed up to entry 7, so the array must hold at least eight entries and outlive this
// style.
C_RJStyle::C_RJStyle(const TextStyle* textStyles, const QColor& highlightColour, const QColor& buttonColour)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))),
      m_textStyles(textStyles),
      m_highlightColour(highlightColour),
      m_buttonColour(buttonColour)
{
}

// Builds a new palette at each call, so a label can change a role in its copy without touching any
// other drawing.
QPalette C_RJStyle::standardPalette() const
{
    // The one-colour constructor derives the other roles from this colour, so roles not set below,
    // such as Text, still have a usable value.
    QPalette palette(kSurface);
    SetRole(palette, QPalette::Window, QColor(224, 223, 228));
    SetRole(palette, QPalette::Base, QColor(255, 255, 255));
    SetRole(palette, QPalette::AlternateBase, QColor(224, 223, 228));
    SetRole(palette, QPalette::HighlightedText, kSurface);
    SetRole(palette, QPalette::Highlight, m_highlightColour);
    SetRole(palette, QPalette::Midlight, QColor(255, 255, 255));
    SetRole(palette, QPalette::Mid, QColor(255, 255, 255));
    SetRole(palette, QPalette::Light, QColor(230, 230, 230));
    SetRole(palette, QPalette::Shadow, QColor(224, 223, 228));
    // The constructor put the surface colour into Button; this replaces it without recomputing the
    // roles derived from it.
    SetRole(palette, QPalette::Button, m_buttonColour);
    return palette;
}

// Goes through the virtual SkinPixmap, so overriding that one changes both.
QPixmap* C_RJStyle::GetSkinPixmap(int index)
{
    return SkinPixmap(index);
}

// The pointer leads into m_pictures itself: it is valid while the style lives, and a write through
// it changes what later paints show. Indexes -1 and 45 give null, 44 is the last slot.
QPixmap* C_RJStyle::SkinPixmap(int index)
{
    return index >= 0 && index < kSlotCount ? &m_pictures[size_t(index)] : nullptr;
}

// A QRect built from two points includes both, so (0, 0) to (9, 4) is 10 wide and 5 high. The
// leading :: is needed because this member hides the free function of the same name.
C_RJSlices C_RJStyle::ComputeSlices(int x1, int y1, int x2, int y2, const QPixmap& picture, int left, int right,
                                    int top, int bottom) const
{
    return ::ComputeSlices(QRect(QPoint(x1, y1), QPoint(x2, y2)), picture.size(), left, right, top, bottom);
}

// The pieces come from the virtual ComputeSlices, so an override of it moves the tiled and faded
// variants as well.
void C_RJStyle::DrawSliced(QPainter* painter, int x1, int y1, int x2, int y2, const QPixmap& picture, int left,
                           int right, int top, int bottom) const
{
    DrawSlices(*painter, picture, ComputeSlices(x1, y1, x2, y2, picture, left, right, top, bottom));
}

// The last argument tiles the centre piece alone; corners and edges are treated as in DrawSliced.
void C_RJStyle::DrawSlicedTiled(QPainter* painter, int x1, int y1, int x2, int y2, const QPixmap& picture, int left,
                                int right, int top, int bottom) const
{
    DrawSlices(*painter, picture, ComputeSlices(x1, y1, x2, y2, picture, left, right, top, bottom), true);
}

void C_RJStyle::DrawSlicedFaded(QPainter* painter, int x1, int y1, int x2, int y2, const QPixmap& base,
                                const QPixmap& over, int level, int left, int right, int top, int bottom) const
{
    DrawSliced(painter, x1, y1, x2, y2, base, left, right, top, bottom);
    // Computed again from the over picture's own size, so its source pieces fit it even if it is
    // not as large as the base.
    const C_RJSlices slices = ComputeSlices(x1, y1, x2, y2, over, left, right, top, bottom);
    // A default QRect has no area, so the eight pieces left unset here are skipped by DrawSlices
    // and the border of the base stays as painted.
    C_RJSlices centre;
    centre.source[C_RJSlices::Centre] = slices.source[C_RJSlices::Centre];
    centre.target[C_RJSlices::Centre] = slices.target[C_RJSlices::Centre];
    DrawSlices(*painter, FadedOver(over, qBound(0, level, 255)), centre);
}

// The over picture's colours at one opacity. A fading button repaints every
// 30 ms, so each level is built once and kept in the pixmap cache.
QPixmap C_RJStyle::FadedOver(const QPixmap& over, int level) const
{
    // The cache key of a pixmap changes with its content, so a reloaded picture never meets the
    // levels built from the old one.
    const QString key = QStringLiteral("sv-fade-%1-%2").arg(over.cacheKey()).arg(level);
    QPixmap faded;
    if (QPixmapCache::find(key, &faded))
        return faded;
    // This format is not premultiplied, so alpha can be set without rescaling the colour channels.
    QImage image = over.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The pixel's own alpha is replaced, not scaled: at level 128 each pixel gets alpha 128,
        // whatever it had before.
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), level);
    }
    faded = QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The cache may drop entries when it is full; the next paint at that level then builds the
    // picture again.
    QPixmapCache::insert(key, faded);
    return faded;
}

// QPixmap::copy takes an empty rectangle to mean the whole picture.
QPixmap C_RJStyle::CopyPiece(const QPixmap& picture, const QRect& rect) const
{
    return picture.copy(rect);
}

// QRect::right() and bottom() are the last pixel inside, which matches the inclusive corners
// DrawSliced expects. The slot is not checked here: callers must pass 0 to 44.
void C_RJStyle::Sliced(QPainter* painter, const QRect& rect, int slot, int left, int right, int top,
                       int bottom) const
{
    DrawSliced(painter, rect.left(), rect.top(), rect.right(), rect.bottom(), m_pictures[size_t(slot)], left, right,
               top, bottom);
}

void C_RJStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const QRect& rect = option->rect;
    const QStyle::State state = option->state;
    const bool enabled = state & State_Enabled;
    // Cast to an integer because the kit's own element values, such as
    // C_RJTabButton::kPanelElement, are not enumerators of PrimitiveElement.
    switch (uint(element)) {
    // Returning without painting suppresses the base style's default-button frame and focus
    // rectangle.
    case PE_FrameDefaultButton:
    case PE_FrameFocusRect:
        return;
    case PE_PanelButtonCommand:
        DrawButtonPanel(option, painter);
        return;
    case PE_PanelLineEdit:
        Sliced(painter, rect, LineEdit, 1, 1, 1, 1);
        return;
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight: {
        // The offset follows the slot order up, down, left, right, which the enabled and disabled
        // groups share: a disabled left arrow is 37 + 2 = 39, ArrowLeftDisabled. Reordering those
        // slots breaks this.
        const int arrow = (element == PE_IndicatorArrowUp)     ? 0
                          : (element == PE_IndicatorArrowDown) ? 1
                          : (element == PE_IndicatorArrowLeft) ? 2
                                                               : 3;
        Stretch(painter, rect, m_pictures[size_t((enabled ? ArrowUp : ArrowUpDisabled) + arrow)]);
        return;
    }
    case PE_IndicatorCheckBox: {
        int slot = CheckOff;
        if (state & State_On)
            slot = CheckOn;
        else if (state & State_NoChange)
            slot = CheckPartly;
        // The disabled pictures repeat the order of the enabled ones three slots later, so
        // CheckPartly, 4, becomes 7.
        if (!enabled)
            slot += CheckOffDisabled - CheckOff;
        // Drawn at its own size from the top left corner, never stretched to the rectangle.
        painter->drawPixmap(rect.topLeft(), m_pictures[size_t(slot)]);
        return;
    }
    case PE_IndicatorRadioButton: {
        const bool on = state & State_On;
        const int slot = enabled ? (on ? RadioOn : RadioOff) : (on ? RadioOnDisabled : RadioOffDisabled);
        painter->drawPixmap(rect.topLeft(), m_pictures[size_t(slot)]);
        return;
    }
    case PE_IndicatorProgressChunk:
        // Two pixels are left free above and below, so a chunk 4 pixels high has nothing left and
        // Stretch draws nothing.
        Stretch(painter, rect.adjusted(0, 2, 0, -2), m_pictures[ProgressChunk]);
        return;
    case C_RJTabButton::kPanelElement:
        // A disabled tab that is checked keeps its lit picture.
        if (enabled ? bool(state & (State_Sunken | State_On | State_MouseOver)) : bool(state & State_On))
            Sliced(painter, rect, TabLit, 4, 4, 4, 3);
        else
            Sliced(painter, rect, Tab, 3, 3, 3, 3);
        return;
    // The hover picture needs the enabled state too, so a disabled button does not react to the
    // mouse.
    case C_RJOpenFileDialogButton::kElement:
        Sliced(painter, rect, enabled && (state & State_MouseOver) ? FolderHovered : Folder, 2, 2, 2, 2);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

// Every raised, enabled button takes the faded path (kFadeStateMask holds
// State_Raised); the level of a button that is not fading is 0.
void C_RJStyle::DrawButtonPanel(const QStyleOption* option, QPainter* painter) const
{
    const QStyle::State state = option->state;
    const QRect& r = option->rect;
    // A pressed or disabled button fails this test and gets the plain face at the end.
    if (!(state & State_Sunken) && (state & State_Enabled) && (state & kFadeStateMask)) {
        // Only a real button option is faded; another option type gets the hover picture at full
        // strength.
        if (qstyleoption_cast<const QStyleOptionButton*>(option))
            DrawSlicedFaded(painter, r.left(), r.top(), r.right(), r.bottom(), m_pictures[ButtonFace],
                            m_pictures[ButtonHover], FadeLevelOf(option), 2, 2, 2, 2);
        else
            Sliced(painter, r, ButtonHover, 2, 2, 2, 2);
        return;
    }
    Sliced(painter, r, ButtonFace, 2, 2, 2, 2);
}

// A break out of the switch means the option was not of the expected type, or the element is not
// handled here, and the base style draws it at the end.
void C_RJStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    switch (uint(element)) {
    case CE_PushButton:
        if (!button)
            break;
        // The panel comes first because the label is painted over it. Calling through proxy() lets
        // a style wrapped around this one replace either half.
        proxy()->drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        proxy()->drawControl(CE_PushButtonLabel, option, painter, widget);
        return;
    case CE_PushButtonLabel:
        if (!button)
            break;
        DrawButtonLabel(*button, painter, widget);
        return;
    case CE_ProgressBarGroove:
        Sliced(painter, option->rect, (option->state & State_Enabled) ? ProgressGroove : ProgressChunk, 2, 2, 2, 2);
        return;
    case CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // The option is const, so a copy carries the changed Button role to the base style,
            // which then uses the surface colour wherever it paints with that role.
            QStyleOptionMenuItem copy(*item);
            SetRole(copy.palette, QPalette::Button, kSurface);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_HeaderSection: {
        // Taking the brush from the option's current colour group makes the fill follow the
        // active, inactive or disabled state of the header.
        const QBrush fill = option->palette.brush(option->palette.currentColorGroup(), QPalette::Button);
        qDrawShadePanel(painter, option->rect, option->palette, option->state & State_Sunken, 1, &fill);
        return;
    }
    case CE_ComboBoxLabel:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            QPalette palette = standardPalette();
            // Only the left edge moves, so the text starts 10 pixels into the field and has 10
            // pixels less room.
            const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget).adjusted(10, 0, 0, 0);
            drawItemText(painter, field, Qt::AlignLeft | Qt::AlignVCenter, palette, true, combo->currentText,
                         QPalette::Text);
            return;
        }
        break;
    case C_RJTabButton::kElement:
        if (!button)
            break;
        // The panel covers the whole button, while the label is confined to the contents rectangle
        // set on a copy, leaving the caller's option untouched.
        proxy()->drawPrimitive(C_RJTabButton::kPanelElement, option, painter, widget);
        {
            C_RJButtonOption contents(*button);
            contents.rect = subElementRect(SE_PushButtonContents, button, widget);
            proxy()->drawControl(C_RJTabButton::kLabelElement, &contents, painter, widget);
        }
        return;
    case C_RJTabButton::kLabelElement:
        if (!button)
            break;
        DrawTabLabel(*button, painter);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

const TextStyle& C_RJStyle::ButtonTextStyle() const
{
    return m_textStyles[kButtonText];
}

// The checked state is tested first, so a checked tab keeps its lit text even when disabled, as
// its panel keeps the lit picture.
const TextStyle& C_RJStyle::TabTextStyle(QStyle::State state) const
{
    if (state & State_On)
        return m_textStyles[kTabLitText];
    return m_textStyles[(state & State_Enabled) ? kTabText : kTabDisabledText];
}

void C_RJStyle::DrawButtonLabel(const QStyleOptionButton& button, QPainter* painter, const QWidget* widget) const
{
    const TextStyle& style = ButtonTextStyle();
    QRect rect = subElementRect(SE_PushButtonContents, &button, widget);
    // Starts with the disabled look; the enabled branch replaces both colour and icon mode.
    QColor colour = kDisabledText;
    QIcon::Mode mode = QIcon::Disabled;
    if (button.state & State_Enabled) {
        colour = style.Colour();
        colour.setAlpha(LabelAlpha(FadeLevelOf(&button)));
        mode = QIcon::Active;
        // Moving the contents one pixel right and down makes the button look pressed; icon and
        // text both follow, as both use this rectangle.
        if (button.state & State_Sunken)
            rect.translate(1, 1);
    }
    QPalette palette = standardPalette();
    SetRole(palette, QPalette::Text, colour);
    // The font set next would otherwise leak into whatever is painted later with the same painter.
    painter->save();
    painter->setFont(style.Font());
    // An icon alone is centred. Beside a text it sits at the top left of the contents, while the
    // text is still centred in the full rectangle.
    if (!button.icon.isNull()) {
        const QPixmap icon = button.icon.pixmap(button.iconSize, mode);
        if (button.text.isEmpty())
            drawItemPixmap(painter, rect, Qt::AlignCenter, icon);
        else
            painter->drawPixmap(rect.topLeft(), icon);
    }
    // Drawn as enabled: the colour already says disabled, and the base
    // style would etch a second, light copy of a disabled text. The
    // toolkit's own dialogs mark shortcut letters ("&Choisir"): the mark is
    // the letter's underline, never an ampersand.
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    // Where the style hides underlines, the ampersand is still removed from the text but no line
    // is drawn.
    if (!proxy()->styleHint(SH_UnderlineShortcut, &button, widget))
        flags |= Qt::TextHideMnemonic;
    drawItemText(painter, rect, flags, palette, true, button.text, QPalette::Text);
    painter->restore();
}

// Expects the contents rectangle already in button.rect, as drawControl sets it. No mnemonic flag
// is passed, so an ampersand in a tab caption is drawn as it stands.
void C_RJStyle::DrawTabLabel(const QStyleOptionButton& button, QPainter* painter) const
{
    const TextStyle& style = TabTextStyle(button.state);
    QPalette palette = standardPalette();
    SetRole(palette, QPalette::Text, style.Colour());
    painter->save();
    painter->setFont(style.Font());
    drawItemText(painter, button.rect, Qt::AlignCenter, palette, true, button.text, QPalette::Text);
    painter->restore();
}

void C_RJStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const
{
    switch (control) {
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            QStyleOptionSpinBox copy(*spin);
            // Switched off before any rectangle is asked for, so the edit field is laid out
            // without room for a frame.
            copy.frame = false;
            if (copy.subControls & SC_SpinBoxEditField)
                Sliced(painter, subControlRect(CC_SpinBox, &copy, SC_SpinBoxEditField, widget), LineEdit, 3, 3, 3, 3);
            else
                QProxyStyle::drawComplexControl(control, &copy, painter, widget);
            return;
        }
        break;
    case CC_ComboBox:
        DrawComboBox(option, painter, widget);
        return;
    case CC_ScrollBar:
        // The base style must paint first: DrawScrollBar then covers its groove and slider and
        // leaves its arrows visible.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        DrawScrollBar(option, painter, widget);
        return;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Paints the combo box without the base style; the current text comes separately, through
// CE_ComboBoxLabel.
void C_RJStyle::DrawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const QRect frame = subControlRect(CC_ComboBox, option, SC_ComboBoxFrame, widget);
    const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
    const QRect edit = subControlRect(CC_ComboBox, option, SC_ComboBoxEditField, widget);
    // Takes the full height of the frame and shifts the arrow's columns one pixel left: columns 80
    // to 99 become 79 to 98.
    const QRect arrowTarget(QPoint(arrow.left() - 1, frame.top()), QPoint(arrow.right() - 1, frame.bottom()));
    if (option->state & State_Enabled) {
        if (option->subControls & SC_ComboBoxArrow)
            Stretch(painter, arrowTarget, m_pictures[ComboArrow]);
        // Laid over the normal arrow just drawn, when the arrow is the active part.
        if (option->activeSubControls & SC_ComboBoxArrow)
            Stretch(painter, arrowTarget, m_pictures[ComboArrowPressed]);
        if (option->subControls & SC_ComboBoxEditField)
            Sliced(painter, QRect(QPoint(edit.left(), frame.top()), QPoint(edit.right(), frame.bottom())), ComboField,
                   3, 3, 3, 3);
    } else {
        // Disabled, both parts are drawn whatever subControls asks for, and the field moves one
        // pixel left together with the arrow.
        Stretch(painter, arrowTarget, m_pictures[ComboArrow]);
        Sliced(painter, QRect(QPoint(edit.left() - 1, frame.top()), QPoint(edit.right() - 1, frame.bottom())),
               ComboField, 3, 3, 3, 3);
    }
}

// Drawn over the base style's scroll bar, whose arrows come through drawPrimitive.
void C_RJStyle::DrawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const QRect groove = subControlRect(CC_ScrollBar, option, SC_ScrollBarGroove, widget);
    const QRect handle = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
    const bool horizontal = option->state & State_Horizontal;
    // Paints a handle picture into the slider rectangle with the centre tiled, so a pattern in it
    // repeats instead of being stretched as the handle grows.
    const auto tiled = [&](int slot, int left, int right, int top, int bottom) {
        DrawSlicedTiled(painter, handle.left(), handle.top(), handle.right(), handle.bottom(),
                        m_pictures[size_t(slot)], left, right, top, bottom);
    };
    if (option->state & State_Enabled) {
        // The plain fill hides the base style's groove, and has to precede the handle, which lies
        // inside it.
        painter->fillRect(groove, kSurface);
        if (horizontal)
            tiled(HorizontalHandle, 2, 2, 1, 2);
        else
            tiled(VerticalHandle, 1, 2, 2, 2);
    } else {
        if (horizontal)
            Sliced(painter, groove, HorizontalGrooveDisabled, 1, 2, 1, 2);
        else
            Sliced(painter, groove, VerticalGrooveDisabled, 1, 2, 1, 1);
        // Comes after the groove picture for the same reason: the groove would cover the handle.
        tiled(horizontal ? HorizontalHandleDisabled : VerticalHandleDisabled, 2, 2, 2, 2);
    }
}

int C_RJStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_SpinBoxFrameWidth:
        return 1;
    // One measure serves bars and sliders: a scroll bar is 18 pixels thick and its handle never
    // asks for less than 18 in length, so the shortest handle is square.
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
    case PM_SliderControlThickness:
    case PM_SliderLength:
    case PM_SliderTickmarkOffset:
    case PM_SliderSpaceAvailable:
        return 18;
    case PM_HeaderMargin:
        return 2;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// A slider's size ignores the contents passed in and is a square of the slider length, 18 by 18
// unless a wrapping style changes that metric.
QSize C_RJStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    if (type == CT_Slider) {
        const int side = proxy()->pixelMetric(PM_SliderLength, option, widget);
        return QSize(side, side);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
