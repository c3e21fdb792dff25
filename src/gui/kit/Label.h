#pragma once

#include "gui/kit/TextStyle.h"

#include <QLabel>

// A label that reports clicks: left and right releases, and a right press
// with exactly Ctrl and Shift held (the hidden "cheat" click). Presses and
// moves go on to the parent as well. Mouse tracking is on, so mouse_moved()
// fires without a button held.
class C_RJLabel : public QLabel {
    Q_OBJECT
public:
    explicit C_RJLabel(QWidget* parent = nullptr);
    explicit C_RJLabel(const QString& text, QWidget* parent = nullptr);
    explicit C_RJLabel(const TextStyle& style, QWidget* parent = nullptr);
    C_RJLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

    // The style's font, then its colour through setTextColor.
    void SetTextStyle(const TextStyle& style);

signals:
    void clicked();
    void right_clicked();
    void cheat_clicked();
    void mouse_moved();

public slots:
    // The window-text colour of every colour group.
    virtual void setTextColor(QColor colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
