#pragma once

#include <QString>
#include <QTimer>

#include <optional>

class C_RJBackGUI;
class C_RJBehavior;

// The core's size calculation totals on the save page. A calculation streams
// running totals faster than a label can be drawn: they are shown at most
// once per interval, the last ones winning; the final result is shown at
// once, stops the busy dots and is kept in the GUI store for the next start.
// The kept figure is always the saved selection's: the result of a
// calculation of unsaved changes is shown but kept only once they are saved;
// when they are dropped the box shows the kept figure again, and what a
// calculation of them still sends is not shown. GUI thread only.
class C_RJCalculationDisplay {
public:
    static constexpr int RUNNING_INTERVAL_MS = 50;

    C_RJCalculationDisplay(C_RJBackGUI* gui, C_RJBehavior* behavior);

    // A calculation starts; `ofSavedSelection`: the tree holds no unsaved
    // change, so its result is the saved selection's figure.
    void Started(bool ofSavedSelection);
    // final: the command carried the answer flag.
    void Show(qint64 size, quint32 files, quint32 mails, bool final);
    // The tree's selection was written.
    void SelectionSaved();
    // The tree's unsaved changes were dropped; true when a calculation of them
    // still runs, for the caller to stop.
    bool SelectionDiscarded();

private:
    struct S_Totals {
        qint64 size = 0;
        quint32 files = 0;
        quint32 mails = 0;
    };
    struct S_Figure {
        S_Totals totals;
        QString date;
    };
    // Whose selection the calculation started last was.
    enum class E_Of { Saved, Unsaved, Dropped };

    void ShowNow(const S_Totals& totals);
    void Finish(const S_Totals& totals);
    void StopDots();
    void Keep(const S_Figure& figure);

    C_RJBackGUI* m_gui;
    C_RJBehavior* m_behavior;
    QTimer m_pending;
    S_Totals m_pendingTotals;
    qint64 m_lastShownMs = 0;
    bool m_shownOnce = false;
    E_Of m_of = E_Of::Saved;
    bool m_running = false;
    std::optional<S_Figure> m_unsaved; // the last result of unsaved changes
};
