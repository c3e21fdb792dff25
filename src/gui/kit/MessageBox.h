#pragma once

#include "gui/kit/IMessageBox.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

class C_RJButton;
class C_RJPanel;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTimer;

// The program's skinned modal message box: a text with a standard picture,
// up to four buttons and an optional countdown that closes it. Buttons live
// until the box closes; the countdown settings until the next SetCountdown.
// It shows one text at a time, centred on the screen's available area; Esc
// and the window's close request leave it open; a press in the top band
// drags it.
class C_RJMessageBox : public QDialog, public I_RJMessageBox {
    Q_OBJECT
public:
    static constexpr int kMaxButtons = 4;
    static constexpr int kButtonHeight = 25;
    static constexpr int kCountdownStepMs = 1000;

    // What a run with a scripted answer was filled with.
    struct S_Run {
        bool countdown = false;
        QString prefix;
        int seconds = 0;
        QStringList buttons;
        QString text;
        int picture = 0;
    };

    // The wrap width is the text column's least width and the width from
    // which the text wraps; the margin surrounds the layout.
    C_RJMessageBox(int wrapWidth, int margin);

    // The background's picture and its slice borders.
    void SetBackground(const QPixmap& picture, int left, int right, int top, int bottom);
    void SetDrag(int movable, int bandHeight);
    // A splash-screen window owned by the widget.
    virtual void SetOwner(QWidget* owner);

    void SetCountdown(bool on, const QString& prefix, int seconds) override;
    // Ignored while the box is shown or once it has four buttons.
    void AddButton(const QString& caption, int width) override;
    // Shown as plain text: texts from the service reach the box.
    void SetText(const QString& text, int picture) override;
    // A second call while the box runs is refused with CLOSED.
    int exec() override;
    void Dismiss() override;

    QLabel* TextLabel() const { return m_text; }
    QLabel* PictureLabel() const { return m_picture; }
    QLabel* CountdownLabel() const { return m_countdownLabel; }
    const QList<C_RJButton*>& Buttons() const { return m_buttons; }

    // Tests: while answers are queued, exec records how the box was filled,
    // returns the next answer at once and shows nothing. A call replaces the
    // answers still queued and drops the records. The countdown's step.
    void ScriptAnswers(const QList<int>& answers)
    {
        m_scripted = answers;
        m_scriptedRuns.clear();
    }
    const QList<S_Run>& ScriptedRuns() const { return m_scriptedRuns; }
    void SetCountdownStepForTests(int ms);

public slots:
    void on_buttonClick();
    void on_Tick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void Close(int result);
    void DropButtons();
    void Centre();

    C_RJPanel* m_background;
    QList<C_RJButton*> m_buttons;
    QLabel* m_text;
    QLabel* m_picture;
    int m_movable = 1;
    int m_dragBand = 30;
    int m_wrapWidth;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_countdownOn = false;
    QLabel* m_countdownLabel;
    QString m_countdownPrefix;
    int m_countdownSeconds = 0;
    int m_countdownCounter = 0;
    QTimer* m_tickTimer;
    QGridLayout* m_grid;
    QHBoxLayout* m_buttonRow;
    bool m_running = false;
    int m_pictureNumber = 0;
    QList<int> m_scripted;
    QList<S_Run> m_scriptedRuns;
};
