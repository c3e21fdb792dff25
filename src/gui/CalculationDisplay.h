#pragma once

#include <QTimer>

class C_RJBackGUI;
class C_RJBehavior;

// The core's size calculation totals on the save page. A calculation streams
// running totals faster than a label can be drawn: they are shown at most
// once per interval, the last ones winning; the final result is shown at
// once, stops the busy dots and is kept in the GUI store for the next start.
// GUI thread only.
class C_RJCalculationDisplay {
public:
    static constexpr int RUNNING_INTERVAL_MS = 50;

    C_RJCalculationDisplay(C_RJBackGUI* gui, C_RJBehavior* behavior);

    // final: the command carried the answer flag.
    void Show(qint64 size, quint32 files, quint32 mails, bool final);

private:
    struct S_Totals {
        qint64 size = 0;
        quint32 files = 0;
        quint32 mails = 0;
    };
    void ShowNow(const S_Totals& totals);
    void Finish(const S_Totals& totals);

    C_RJBackGUI* m_gui;
    C_RJBehavior* m_behavior;
    QTimer m_pending;
    S_Totals m_pendingTotals;
    qint64 m_lastShownMs = 0;
    bool m_shownOnce = false;
};
