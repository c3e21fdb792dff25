#pragma once

#include "gui/TrayIcon.h"

#include <QList>
#include <QPixmap>
#include <QTimer>

class QAction;
class QMenu;
class QWidget;

// The program's notification-area icon: its state shown by an animation of
// the frames of a strip, a tooltip, and a menu to show the window, start or
// cancel a backup and quit.
//   0 idle (turns to 3 when the user's selection is empty), 1 working with the
//   service, 2 offline, 3 empty selection, 4 manual backup running, 5 a
//   journal is being read (quitting disabled).
class C_RJSystray : public TrayIcon {
    Q_OBJECT
public:
    enum E_State {
        STATE_IDLE = 0,
        STATE_WORKING = 1,
        STATE_OFFLINE = 2,
        STATE_EMPTY_SELECTION = 3,
        STATE_MANUAL_BACKUP = 4,
        STATE_READING_JOURNAL = 5,
    };
    static constexpr int kStateCount = 6;

    // The menu's parent widget is the given one (the main window). Shows the icon.
    explicit C_RJSystray(QWidget* parent);
    ~C_RJSystray() override;

    // Cuts the strip into frames of that width from the left (columns left
    // over are dropped); false when not even one frame fits.
    bool SetAnimation(const QPixmap& strip, int frameWidth);
    // The animation of a state: frames first to last, seconds per frame.
    bool AddAnimation(int index, int first, int last, float seconds);
    // Until a strip is loaded the icon shows a blank picture and the state
    // stays as it was; the menu and tooltip follow the state all the same. A
    // state outside 0 to 5 changes nothing.
    void SetState(int state);
    int GetState() const { return m_state; }

    QMenu* Menu() const { return m_menu; }
    QAction* ShowAction() const { return m_show; }
    QAction* StartAction() const { return m_start; }
    QAction* CancelAction() const { return m_cancel; }
    QAction* QuitAction() const { return m_quit; }
    const QList<QPixmap>& Frames() const { return m_frames; }
    const QList<QPixmap>& RunningFrames() const { return m_running; }
    const QPixmap& BlankPicture() const { return m_blank; }
    const QTimer& AnimationTimer() const { return m_timer; }

public slots:
    void animating();
    void ContextActionClicked(QAction* action);
    void SystrayClicked();

private:
    struct S_Animation {
        int first;
        int last;
        float seconds;
    };

    void ShowAnimation(const S_Animation& animation);
    bool IsSelectionEmpty() const;

    int m_state = 0;
    int m_frameCounter = 0;
    bool m_stripLoaded = false;
    QTimer m_timer;
    QList<S_Animation> m_animations;
    QList<QPixmap> m_running;
    QMenu* m_menu;
    QAction* m_show;
    QAction* m_start;
    QAction* m_cancel;
    QAction* m_quit;
    QList<QPixmap> m_frames;
    QPixmap m_blank;
};
