#pragma once

#include "gui/kit/Slices.h"

#include <QColor>
#include <QPixmap>
#include <QProxyStyle>

#include <array>

class QStyleOptionButton;
class TextStyle;

// The application style: the Windows style with push buttons, check boxes,
// radio buttons, line edits, combo and spin boxes, scroll and progress bars,
// header sections and the kit's tab and folder buttons drawn from 45 skin
// pictures stretched in nine slices, and the application's palette.
class C_RJStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 45;
    // The slots the style draws; slot 1 is the progress box's picture, and
    // the others are loaded but not drawn.
    enum Slot {
        ProgressBoxPicture = 1,
        CheckOff = 2, CheckOn, CheckPartly, CheckOffDisabled, CheckOnDisabled, CheckPartlyDisabled,
        RadioOff = 8, RadioOn, RadioOffDisabled, RadioOnDisabled,
        ButtonFace = 12, ButtonHover = 14,
        ComboArrow = 17, ComboArrowPressed, ComboField,
        LineEdit = 21,
        ProgressGroove = 22, ProgressChunk,
        HorizontalHandle = 26, HorizontalGrooveDisabled, HorizontalHandleDisabled,
        VerticalHandle = 30, VerticalGrooveDisabled, VerticalHandleDisabled,
        ArrowUp = 33, ArrowDown, ArrowLeft, ArrowRight,
        ArrowUpDisabled, ArrowDownDisabled, ArrowLeftDisabled, ArrowRightDisabled,
        Tab = 41, TabLit, Folder, FolderHovered,
    };

    // textStyles: the GUI module's sixteen, borrowed; entries 4 to 7 are used.
    C_RJStyle(const TextStyle* textStyles, const QColor& highlightColour, const QColor& buttonColour);

    QPalette standardPalette() const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

    // The text styles captions are drawn in: every push button's, and a tab
    // button's in that state (lit when checked, else light or disabled).
    const TextStyle& ButtonTextStyle() const;
    const TextStyle& TabTextStyle(QStyle::State state) const;

    virtual QPixmap* GetSkinPixmap(int index);
    // The picture of a slot; null for an index outside 0 to 44.
    virtual QPixmap* SkinPixmap(int index);
    // Rectangles are (x1, y1) to (x2, y2), both corners included.
    virtual C_RJSlices ComputeSlices(int x1, int y1, int x2, int y2, const QPixmap& picture, int left, int right,
                                     int top, int bottom) const;
    virtual void DrawSliced(QPainter* painter, int x1, int y1, int x2, int y2, const QPixmap& picture, int left,
                            int right, int top, int bottom) const;
    // The base picture sliced, then the over picture's colours at the given
    // opacity (0 to 255) laid on the centre piece only.
    virtual void DrawSlicedFaded(QPainter* painter, int x1, int y1, int x2, int y2, const QPixmap& base,
                                 const QPixmap& over, int level, int left, int right, int top, int bottom) const;
    // As DrawSliced, with the centre repeated from the target's corner.
    virtual void DrawSlicedTiled(QPainter* painter, int x1, int y1, int x2, int y2, const QPixmap& picture, int left,
                                 int right, int top, int bottom) const;
    virtual QPixmap CopyPiece(const QPixmap& picture, const QRect& rect) const;

protected:
    std::array<QPixmap, kSlotCount> m_pictures;

private:
    void Sliced(QPainter* painter, const QRect& rect, int slot, int left, int right, int top, int bottom) const;
    QPixmap FadedOver(const QPixmap& over, int level) const;
    void DrawButtonPanel(const QStyleOption* option, QPainter* painter) const;
    void DrawButtonLabel(const QStyleOptionButton& button, QPainter* painter, const QWidget* widget) const;
    void DrawTabLabel(const QStyleOptionButton& button, QPainter* painter) const;
    void DrawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void DrawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;

    const TextStyle* m_textStyles;
    QColor m_highlightColour;
    QColor m_buttonColour;
};
