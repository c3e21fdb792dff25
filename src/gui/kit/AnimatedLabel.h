#pragma once

#include "gui/kit/Label.h"

#include <QList>
#include <QPixmap>
#include <QTimer>

// A label that plays ranges of frames cut from one picture strip. Without
// frames it shows a white 16 x 16 square.
class C_RJAnimatedLabel : public C_RJLabel {
    Q_OBJECT
public:
    explicit C_RJAnimatedLabel(QWidget* parent = nullptr);

    // Cuts as many whole frames of frameWidth as the strip holds, left to
    // right; false for a frame width of 0 or less or a strip narrower than one.
    bool LoadFrames(const QPixmap& strip, int frameWidth);
    // Inserts animation `index`: frames first to last, each shown secondsPerFrame.
    bool AddAnimation(int index, int first, int last, float secondsPerFrame);
    // Shows the animation; a single frame stays still. An unknown index or a
    // range that ends before it starts changes nothing.
    void Play(int index);
    int CurrentAnimation() const { return m_currentAnimation; }

    int FrameCount() const { return int(m_frames.size()); }
    bool IsAnimating() const { return m_timer.isActive(); }

private slots:
    void animating();

private:
    struct Animation {
        int first;
        int last;
        float secondsPerFrame;
    };

    int m_currentAnimation = 0;
    int m_frameCounter = 0;
    bool m_framesLoaded = false;
    QTimer m_timer;
    QList<Animation> m_animations;
    QList<QPixmap> m_frames;
    QList<QPixmap> m_playing;
    QPixmap m_idlePixmap;
};
