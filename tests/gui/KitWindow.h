#pragma once

#include "gui/ProgramSkin.h"

#include <QWidget>

class FakeClock;

// A window to look at: every widget of the kit and every skinned Qt widget in
// its states (buttons hovered at the levels 0, 128 and 255), the text styles,
// the animation frames and each panel picture on a panel of its own. Drawn by
// the application style with the program's skin, as the GUI module installs it.
class KitWindow : public QWidget {
public:
    // Installs the style; the clock holds the hover levels still.
    explicit KitWindow(FakeClock& clock);

    bool SkinLoaded() const { return m_skinLoaded; }

private:
    void AddButtons(FakeClock& clock);
    void AddInputs();
    void AddTexts();
    void AddPanels();

    C_RJTextStyles m_textStyles = ProgramTextStyles();
    bool m_skinLoaded = false;
    C_RJStyleCrypt* m_style;   // the application's
};
