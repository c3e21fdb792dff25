#pragma once

#include <QPushButton>
#include <QStyle>

// Push buttons the application style draws as pictures of their own: a tab
// of the tab bar and the small folder button beside a path field. Both show
// their hovered picture, so they repaint when the mouse enters and leaves.
class C_RJTabButton : public QPushButton {
    Q_OBJECT
public:
    explicit C_RJTabButton(QWidget* parent = nullptr);
    explicit C_RJTabButton(const QString& text, QWidget* parent = nullptr);

    // The style's element for a tab button; its label is the next element.
    static constexpr QStyle::ControlElement kElement = QStyle::ControlElement(QStyle::CE_CustomBase + 1);
    static constexpr QStyle::ControlElement kLabelElement = QStyle::ControlElement(QStyle::CE_CustomBase + 2);
    static constexpr QStyle::PrimitiveElement kPanelElement = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 1);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Opens no dialog itself: its owner connects clicked().
class C_RJOpenFileDialogButton : public QPushButton {
    Q_OBJECT
public:
    explicit C_RJOpenFileDialogButton(QWidget* parent = nullptr);
    explicit C_RJOpenFileDialogButton(const QString& text, QWidget* parent = nullptr);

    static constexpr QStyle::PrimitiveElement kElement = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 2);

protected:
    void paintEvent(QPaintEvent* event) override;
};
