#pragma once

#include "gui/kit/Panel.h"

#include <functional>

class C_RJAnimatedLabel;
class C_RJLabel;
class QProgressBar;

// The footer band: two status lines, the progress display (file-count and
// volume bars with their captions and texts, current file, percent, detail),
// the busy animation, the notice and the badge. The look writes the status
// lines and the progress display; the footer builds, translates and, with
// auto-clear on, empties the status lines once they are ten seconds old.
class C_Panel_Footer : public C_RJPanel {
public:
    static constexpr int kDefaultTickMs = 1000;
    // Older than this, the status lines go at the next tick.
    static constexpr qint64 kAutoClearAfterMs = 9999;

    // Answers whether the busy animation's strip loaded.
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    void SetAutoClear(bool on) { m_autoClear = on; }
    bool AutoClear() const { return m_autoClear; }
    // The status lines were just written.
    void RestartLastUpdate();
    // Runs before each tick reads the status lines (the look's pending writes).
    void SetBeforeTick(std::function<void()> hook) { m_beforeTick = std::move(hook); }
    void SetTickInterval(int ms);

    C_RJLabel* StatusLine1() const { return m_status1; }
    C_RJLabel* StatusLine2() const { return m_status2; }
    C_RJAnimatedLabel* BusyAnimation() const { return m_animation; }
    C_RJLabel* VolumeCaption() const { return m_volumeCaption; }
    C_RJLabel* VolumeBarText() const { return m_volumeBarText; }
    QProgressBar* VolumeBar() const { return m_volumeBar; }
    QProgressBar* FileCountBar() const { return m_fileCountBar; }
    C_RJLabel* FileCountCaption() const { return m_fileCountCaption; }
    C_RJLabel* FileCountBarText() const { return m_fileCountBarText; }
    C_RJLabel* CurrentFileLabel() const { return m_currentFile; }
    C_RJLabel* PercentLabel() const { return m_percent; }
    C_RJLabel* RunningCaption() const { return m_runningCaption; }
    C_RJLabel* DetailLabel() const { return m_detail; }
    C_RJLabel* VersionLabel() const { return m_version; }
    C_RJLabel* NoticeLabel() const { return m_notice; }
    C_RJLabel* BadgeLabel() const { return m_badge; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    C_RJLabel* m_status1 = nullptr;
    C_RJLabel* m_status2 = nullptr;
    C_RJAnimatedLabel* m_animation = nullptr;
    C_RJLabel* m_volumeCaption = nullptr;
    C_RJLabel* m_volumeBarText = nullptr;
    QProgressBar* m_volumeBar = nullptr;
    QProgressBar* m_fileCountBar = nullptr;
    C_RJLabel* m_fileCountCaption = nullptr;
    C_RJLabel* m_fileCountBarText = nullptr;
    C_RJLabel* m_currentFile = nullptr;
    C_RJLabel* m_percent = nullptr;
    C_RJLabel* m_runningCaption = nullptr;
    C_RJLabel* m_detail = nullptr;
    C_RJLabel* m_version = nullptr;
    C_RJLabel* m_notice = nullptr;
    C_RJLabel* m_badge = nullptr;
    qint64 m_lastUpdateMs = -1; // unset until the first status
    bool m_autoClear = false;
    int m_timerId = 0;
    std::function<void()> m_beforeTick;
};
