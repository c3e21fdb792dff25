#pragma once

#include <QTimeEdit>

// A time editor in the form "hh:mm" that always keeps exactly one digit
// selected: the ':' at position 2 is skipped for the first minute digit.
class C_RJTavelTimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    explicit C_RJTavelTimeEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void cursormoved(int oldPosition, int newPosition);
    void valchanged(const QString& text);
    void selChanged();

private:
    void SelectDigit(int position);

    bool m_guard = false;   // set while a handler moves the selection itself
};
