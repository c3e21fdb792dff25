#pragma once

#include "gui/kit/StyleCrypt.h"
#include "gui/kit/TextStyle.h"

#include <array>

// The program's look: its text styles, the pictures it gives the style and
// the style itself, as the GUI module sets them up at start.

constexpr int kProgramTextStyleCount = 16;
using C_RJTextStyles = std::array<TextStyle, kProgramTextStyleCount>;

// The sixteen text styles that panels and the style take by index.
C_RJTextStyles ProgramTextStyles();

// The style's pictures by slot: the check boxes, radio buttons, push buttons,
// combo boxes, line edit, progress bars, scroll bars, tab and folder buttons.
// Slots 0, 1, 25, 27, 29 and 31 have none.
const C_RJSkinNames& ProgramSkinNames();

// Makes the application style over the text styles (borrowed: they must
// outlive it) and the skin folder, loads the program's pictures into it and
// installs it and its palette; *loaded tells whether every picture loaded.
C_RJStyleCrypt* InstallProgramStyle(const TextStyle* textStyles, const QString& skinFolder, bool* loaded);
