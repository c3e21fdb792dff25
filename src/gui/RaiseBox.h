#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSize>

class C_RJPanel;
class QLabel;
class QTimer;

// The notices that rise above the notification area at the bottom right of
// the screen, stay for the display time and sink again. A pool of boxes
// shares one set of settings; a notice takes the lowest free box and stands
// above the boxes below it; with every box busy it is dropped.
class C_RJRaiseBox : public QDialog {
    Q_OBJECT
public:
    enum E_State { HIDDEN = 0, SHOWN = 1, RISING = 2, SINKING = 3 };
    // How often a rising or sinking box takes a step; each step is as long as
    // the time since the last one.
    static constexpr int kStepMs = 15;

    // The shared settings; once the pool exists they change nothing.
    static void SetSize(int width, int height);
    static void SetSpeeds(int vertical, int horizontal);
    static void SetDuration(int ms);
    static void SetCount(int count);
    static void SetBackground(const QPixmap& picture, int left, int right, int top, int bottom);
    // The widget that owns the pool's boxes.
    static void SetOwner(QWidget* owner);

    static void CreatePool();
    // Nothing before the pool exists. The text is shown as written.
    static void Show(const QString& text);
    static QList<C_RJRaiseBox*> Pool();

    int State() const { return m_state; }
    double Offset() const { return m_offset; }
    QLabel* TextLabel() const { return m_label; }

public slots:
    // The display time is over: the box sinks.
    void on_Tick();

private:
    explicit C_RJRaiseBox(QWidget* owner);

    void Start(const QString& text, int index);
    void Step();
    void Place();

    C_RJPanel* m_background;
    QLabel* m_label;
    QTimer* m_displayTimer;
    QTimer* m_stepTimer;
    int m_state = HIDDEN;
    double m_width = 0;
    double m_height = 0;
    qint64 m_clock = 0;
    double m_offset = 0;
};
