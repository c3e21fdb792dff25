#pragma once

#include "gui/kit/ButtonOption.h"

#include <QPushButton>

class QTimer;

// A push button whose hover highlight fades in over about 200 ms when the
// mouse enters and fades out when it leaves. The level travels to the style
// in the button's own option.
class C_RJButton : public QPushButton {
    Q_OBJECT
public:
    explicit C_RJButton(QWidget* parent = nullptr);
    explicit C_RJButton(const QString& text, QWidget* parent = nullptr);

    int FadeLevel() const { return m_option.fadeLevel; }
    bool IsFading() const;

public slots:
    // One step of the fade, by the time since the last step.
    void fade();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    C_RJButtonOption m_option;
    QTimer* m_fadeTimer;
    bool m_hovering = false;
    bool m_fadingOut = false;
    qint64 m_lastTick = 0;
};
