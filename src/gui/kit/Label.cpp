/*
 * Turns mouse events on a label into signals and sets its font and text colour. The constructors
 * that take a style delegate to the ones that switch mouse tracking on, then apply the style.
 */
#include "gui/kit/Label.h"

#include <QMouseEvent>

C_RJLabel::C_RJLabel(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true);
}

C_RJLabel::C_RJLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setMouseTracking(true);
}

C_RJLabel::C_RJLabel(const TextStyle& style, QWidget* parent) : C_RJLabel(parent)
{
    // During construction the virtual setTextColor resolves to this class's version, even if a
    // subclass overrides it.
    SetTextStyle(style);
}

C_RJLabel::C_RJLabel(const QString& text, const TextStyle& style, QWidget* parent) : C_RJLabel(text, parent)
{
    SetTextStyle(style);
}

void C_RJLabel::SetTextStyle(const TextStyle& style)
{
    setFont(style.Font());
    setTextColor(style.Colour());
}

void C_RJLabel::setTextColor(QColor colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void C_RJLabel::mousePressEvent(QMouseEvent* event)
{
    // The modifiers are compared for equality, so Alt held as well rules the click out.
    if (event->button() == Qt::RightButton && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
        emit cheat_clicked();
    event->ignore();
}

void C_RJLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    else if (event->button() == Qt::RightButton)
        emit right_clicked();
}

void C_RJLabel::mouseMoveEvent(QMouseEvent* event)
{
    emit mouse_moved();
    event->ignore();
}
