/*
 * Plays ranges of a picture strip on a label: LoadFrames cuts the strip, AddAnimation records
 * ranges, and Play copies one range into m_playing for the timer's slot to loop through. Ranges
 * are checked against the frames only in Play, so they may be added before the strip is loaded.
 */
#include "gui/kit/AnimatedLabel.h"

C_RJAnimatedLabel::C_RJAnimatedLabel(QWidget* parent) : C_RJLabel(parent), m_idlePixmap(16, 16)
{
    m_idlePixmap.fill(Qt::white);
    connect(&m_timer, &QTimer::timeout, this, &C_RJAnimatedLabel::animating);
}

bool C_RJAnimatedLabel::LoadFrames(const QPixmap& strip, int frameWidth)
{
    if (frameWidth <= 0 || strip.width() < frameWidth)
        return false;
    // A strip of 50 pixels with frames of 16 is cut at 0, 16 and 32. A second strip adds its
    // frames after those of the first.
    for (int x = 0; x + frameWidth <= strip.width(); x += frameWidth)
        m_frames.append(strip.copy(x, 0, frameWidth, strip.height()));
    m_framesLoaded = true;
    return true;
}

bool C_RJAnimatedLabel::AddAnimation(int index, int first, int last, float secondsPerFrame)
{
    m_animations.insert(qBound(0, index, int(m_animations.size())), {first, last, secondsPerFrame});
    return true;
}

void C_RJAnimatedLabel::Play(int index)
{
    if (!m_framesLoaded) {
        setPixmap(m_idlePixmap);
        return;
    }
    if (index < 0 || index >= m_animations.size())
        return;
    const Animation& animation = m_animations.at(index);
    // Checked before the timer is stopped, so a refused range leaves the current animation
    // running.
    if (animation.last < animation.first || animation.first < 0 || animation.last >= m_frames.size())
        return;
    m_timer.stop();
    m_currentAnimation = index;
    m_playing.clear();
    if (animation.first == animation.last) {
        setPixmap(m_frames.at(animation.first));
        return;
    }
    for (int frame = animation.first; frame <= animation.last; ++frame)
        m_playing.append(m_frames.at(frame));
    m_timer.setInterval(int(animation.secondsPerFrame * 1000));
    m_frameCounter = 0;
    // The first frame appears one interval later; the old picture stays until then.
    m_timer.start();
}

void C_RJAnimatedLabel::animating()
{
    // The timer runs only once Play has filled m_playing, so index 0 exists.
    if (m_frameCounter >= m_playing.size())
        m_frameCounter = 0;
    setPixmap(m_playing.at(m_frameCounter));
    ++m_frameCounter;
}
