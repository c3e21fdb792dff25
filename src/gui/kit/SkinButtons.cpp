/*
 * Hands the painting of two kinds of push button to the widget's style under custom element
 * numbers. Each paintEvent fills a standard button option with the current text and state and does
 * not call the base class, so the style alone decides what appears.
 */
#include "gui/kit/SkinButtons.h"

#include <QPainter>
#include <QStyleOptionButton>

C_RJTabButton::C_RJTabButton(QWidget* parent) : C_RJTabButton(QString(), parent) {}

C_RJTabButton::C_RJTabButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAttribute(Qt::WA_Hover);
}

void C_RJTabButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    style()->drawControl(kElement, &option, &painter, this);
}

C_RJOpenFileDialogButton::C_RJOpenFileDialogButton(QWidget* parent) : C_RJOpenFileDialogButton(QString(), parent) {}

C_RJOpenFileDialogButton::C_RJOpenFileDialogButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAttribute(Qt::WA_Hover);
}

void C_RJOpenFileDialogButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    // This element is a primitive, numbered apart from control elements, hence drawPrimitive here.
    style()->drawPrimitive(kElement, &option, &painter, this);
}
