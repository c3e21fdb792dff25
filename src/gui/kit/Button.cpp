/*
 * Fades a button's hover highlight by moving a level between 0 and 255 in the button's own style
 * option. Enter and leave events set the direction and start the timer, each tick of fade() moves
 * the level by the time elapsed and asks for a repaint, and paintEvent hands the option to the
 * style. The timer stops itself at either end.
 */
#include "gui/kit/Button.h"

#include "platform/Clock.h"

#include <QPainter>
#include <QTimer>

namespace {

// A fade from 0 to 255 takes this long.
constexpr qint64 kFadeMs = 200;

} // namespace

C_RJButton::C_RJButton(QWidget* parent) : C_RJButton(QString(), parent) {}

C_RJButton::C_RJButton(const QString& text, QWidget* parent) : QPushButton(text, parent), m_fadeTimer(new QTimer(this))
{
    m_fadeTimer->setInterval(30);
    connect(m_fadeTimer, &QTimer::timeout, this, &C_RJButton::fade);
}

bool C_RJButton::IsFading() const
{
    return m_fadeTimer->isActive();
}

void C_RJButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    m_hovering = true;
    m_fadingOut = false;
    // Entering starts again from 0 even in the middle of a fade-out, while leaving goes down from
    // the level reached.
    m_option.fadeLevel = 0;
    m_fadeTimer->start();
    m_lastTick = plat::MonotonicMs();
}

void C_RJButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    m_hovering = false;
    m_fadingOut = true;
    m_fadeTimer->start();
    m_lastTick = plat::MonotonicMs();
}

void C_RJButton::fade()
{
    const qint64 now = plat::MonotonicMs();
    // A tick after 30 ms gives 30 * 255 / 200 = 38; a late tick gives a larger step, so the
    // duration holds.
    const int step = int((now - m_lastTick) * 255 / kFadeMs);
    int& level = m_option.fadeLevel;
    if (m_hovering) {
        if (level > 254) {
            m_fadeTimer->stop();
        } else {
            level += step;
            if (level >= 256) {
                level = 255;
                m_fadeTimer->stop();
            }
        }
    } else if (level <= 0) {
        m_fadeTimer->stop();
        m_fadingOut = false;
    } else {
        level -= step;
        if (level < 0) {
            level = 0;
            m_fadeTimer->stop();
            m_fadingOut = false;
        }
    }
    update();
    m_lastTick = now;
}

void C_RJButton::paintEvent(QPaintEvent*)
{
    // Refills the standard fields only; fadeLevel lives on in the member from one paint to the
    // next.
    initStyleOption(&m_option);
    m_option.state = isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (isEnabled())
        m_option.state |= QStyle::State_Enabled;
    if (m_hovering)
        m_option.state |= QStyle::State_MouseOver;
    if (m_fadingOut)
        m_option.state |= kFadeStateMask;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_PushButton, &m_option, &painter, this);
}
