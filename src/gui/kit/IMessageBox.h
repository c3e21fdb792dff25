#pragma once

#include <QString>

// The one modal message box the GUI's standard boxes run on (the look owns
// it and hands it to the behaviour). It is filled anew before each run:
// countdown, buttons in order, then text and picture.
class I_RJMessageBox {
public:
    // What exec returns besides a button's index.
    enum E_Result { CLOSED = -1, COUNTDOWN_ENDED = -2 };
    // Pictures of SetText; any other value shows none.
    enum E_Picture { INFORMATION = 1, WARNING = 2, CRITICAL = 3, QUESTION = 4 };

    virtual ~I_RJMessageBox() = default;

    // With on, the box shows the prefix and the seconds left, and ends by
    // itself when they run out.
    virtual void SetCountdown(bool on, const QString& prefix, int seconds) = 0;
    // Adds a button of that width (pixels) after the others; at most four,
    // and none while the box is open.
    virtual void AddButton(const QString& caption, int width) = 0;
    virtual void SetText(const QString& text, int picture) = 0;
    // Runs the box modally: the chosen button's index from 0, COUNTDOWN_ENDED
    // or CLOSED.
    virtual int exec() = 0;
    // Closes the running box as CLOSED; nothing while none runs.
    virtual void Dismiss() = 0;
};
