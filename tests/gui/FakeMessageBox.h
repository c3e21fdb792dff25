#pragma once

#include "gui/kit/IMessageBox.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

// A message box that records how each run was filled. A run with a script
// waits in an event loop of its own, as a modal box does, while the script
// runs inside it; the script closes the box with Answer. A run without one
// answers `answer` at once.
class FakeMessageBox : public I_RJMessageBox {
public:
    struct Run {
        bool countdown = false;
        QString prefix;
        int seconds = 0;
        QStringList buttons;
        QList<int> widths;
        QString text;
        int picture = 0;
    };

    void SetCountdown(bool on, const QString& prefix, int seconds) override
    {
        m_filling.countdown = on;
        m_filling.prefix = prefix;
        m_filling.seconds = seconds;
    }
    void AddButton(const QString& caption, int width) override
    {
        m_filling.buttons << caption;
        m_filling.widths << width;
    }
    void SetText(const QString& text, int picture) override
    {
        m_filling.text = text;
        m_filling.picture = picture;
    }
    int exec() override
    {
        runs << m_filling;
        m_filling = Run();
        if (scripts.empty())
            return answer;
        const std::function<void()> script = scripts.front();
        scripts.pop_front();
        QEventLoop loop;
        QEventLoop* outer = m_loop;
        m_loop = &loop;
        QTimer::singleShot(0, &loop, script);
        loop.exec();
        m_loop = outer;
        return m_answered;
    }

    // Closes the open box with that result.
    void Answer(int result)
    {
        m_answered = result;
        if (m_loop)
            m_loop->quit();
    }
    void Dismiss() override
    {
        if (m_loop)
            Answer(CLOSED);
    }

    int answer = 0;
    std::deque<std::function<void()>> scripts;
    QList<Run> runs;

private:
    Run m_filling;
    QEventLoop* m_loop = nullptr;
    int m_answered = 0;
};
