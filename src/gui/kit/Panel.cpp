/*
 * Paints a sliced picture background and a border behind a title label, and keeps a list of
 * widgets placed in the panel. Changes of size, picture or title pass through Relayout, which
 * stores the title's rectangle and the slices that paintEvent later draws. Listed widgets are
 * children in Qt's sense too, but they are detached before the panel is destroyed.
 */
#include "gui/kit/Panel.h"

#include "gui/kit/Label.h"

#include <QPainter>

C_RJPanel::C_RJPanel() : QWidget(nullptr), m_titleLabel(new C_RJLabel(this))
{
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

C_RJPanel::~C_RJPanel()
{
    // Must happen before the QWidget destructor, which deletes the children still attached. The
    // title label is not listed and goes with the panel.
    RemoveChild(nullptr);
}

void C_RJPanel::SetGeometry(const QRect& rect)
{
    setGeometry(rect);
    // Qt holds back the resize event of a hidden widget, so the layout is brought up to date here
    // without waiting for it.
    Relayout();
}

void C_RJPanel::SetGeometry(int x, int y, int w, int h)
{
    SetGeometry(QRect(x, y, w, h));
}

void C_RJPanel::SetBackground(const QPixmap& picture, int left, int right, int top, int bottom)
{
    m_background = picture;
    m_left = left;
    m_right = right;
    m_top = top;
    m_bottom = bottom;
    m_hasBackground = true;
    Relayout();
}

void C_RJPanel::SetBorder(bool on, int width, const QColor& colour)
{
    m_borderOn = on;
    m_borderPen = QPen(colour, width);
}

void C_RJPanel::SetTitle(const QString& text, QPoint offset)
{
    m_titleLabel->setText(text);
    // After an offset of (20, 5), a call with the default (8, 1) leaves (20, 5) in force.
    if (offset != kDefaultTitleOffset)
        m_titleOffset = offset;
    Relayout();
}

void C_RJPanel::SetTitleColor(const QString& text, const QColor& colour, QPoint offset)
{
    m_titleLabel->setTextColor(colour);
    SetTitle(text, offset);
}

void C_RJPanel::SetTitleStyle(const TextStyle& style)
{
    m_titleLabel->SetTextStyle(style);
}

bool C_RJPanel::AddChild(QWidget* child)
{
    if (!child)
        return false;
    // Read first because setParent moves the widget to (0, 0) of its new parent.
    const QRect geometry = child->geometry();
    child->setParent(this);
    child->setGeometry(geometry);
    m_children.append(child);
    return true;
}

bool C_RJPanel::RemoveChild(QWidget* child)
{
    if (!child) {
        for (QWidget* listed : std::as_const(m_children))
            listed->setParent(nullptr);
        m_children.clear();
        return true;
    }
    // A widget that is not listed keeps its parent, and the caller gets false.
    if (!m_children.removeOne(child))
        return false;
    child->setParent(nullptr);
    return true;
}

// Slices are computed only when the size or the picture changes, so painting
// only draws.
void C_RJPanel::Relayout()
{
    // With the offset (8, 1), a panel of 100 x 40 gives the title 84 x 38.
    m_titleLabel->setGeometry(m_titleOffset.x(), m_titleOffset.y(), width() - 2 * m_titleOffset.x(),
                              height() - 2 * m_titleOffset.y());
    if (m_hasBackground)
        m_slices = ComputeSlices(rect(), m_background.size(), m_left, m_right, m_top, m_bottom);
}

void C_RJPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void C_RJPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_hasBackground)
        DrawSlices(painter, m_background, m_slices);
    if (m_borderOn) {
        // The last pixel column and row: a panel 100 wide has its right line at x = 99.
        const int r = width() - 1, b = height() - 1;
        painter.setPen(m_borderPen);
        painter.drawLine(0, 0, r, 0);
        painter.drawLine(r, 0, r, b);
        painter.drawLine(r, b, 0, b);
        painter.drawLine(0, b, 0, 0);
    }
}
