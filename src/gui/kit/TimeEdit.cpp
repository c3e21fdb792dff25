#include "gui/kit/TimeEdit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {

constexpr int kColon = 2;
constexpr int kFirstMinuteDigit = 3;

// A selection that would land on the ':' takes the first minute digit.
int SkipColon(int position)
{
    return position == kColon ? kFirstMinuteDigit : position;
}

} // namespace

C_RJTavelTimeEdit::C_RJTavelTimeEdit(QWidget* parent) : QTimeEdit(parent)
{
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, &C_RJTavelTimeEdit::cursormoved);
    connect(lineEdit(), &QLineEdit::textChanged, this, &C_RJTavelTimeEdit::valchanged);
    connect(lineEdit(), &QLineEdit::selectionChanged, this, &C_RJTavelTimeEdit::selChanged);
}

void C_RJTavelTimeEdit::SelectDigit(int position)
{
    QScopedValueRollback<bool> guard(m_guard, true);
    lineEdit()->setSelection(position, 1);
}

void C_RJTavelTimeEdit::cursormoved(int, int newPosition)
{
    if (!m_guard)
        SelectDigit(SkipColon(newPosition));
}

void C_RJTavelTimeEdit::valchanged(const QString&)
{
    SelectDigit(SkipColon(lineEdit()->cursorPosition()));
}

void C_RJTavelTimeEdit::selChanged()
{
    if (m_guard)
        return;
    const int length = lineEdit()->selectedText().size();
    if (length == 1)
        return;
    const int cursor = lineEdit()->cursorPosition();
    SelectDigit(cursor == kFirstMinuteDigit ? cursor : qMax(0, cursor - 1));
}

// The spin box's own focus handling would select the whole section; the line
// edit still needs the event to show its caret and selection. Its own
// handling may move the cursor (and with it the current section), so the
// section is read first and its moves are ignored.
void C_RJTavelTimeEdit::focusInEvent(QFocusEvent* event)
{
    const bool minutes = currentSection() == QDateTimeEdit::MinuteSection;
    {
        QScopedValueRollback<bool> guard(m_guard, true);
        QCoreApplication::sendEvent(lineEdit(), event);
        lineEdit()->setCursorPosition(minutes ? 4 : 1);
    }
    // This move selects the section's first digit through cursormoved.
    lineEdit()->setCursorPosition(minutes ? kFirstMinuteDigit : 0);
}

void C_RJTavelTimeEdit::focusOutEvent(QFocusEvent* event)
{
    QScopedValueRollback<bool> guard(m_guard, true);
    QCoreApplication::sendEvent(lineEdit(), event);
    lineEdit()->deselect();
}
