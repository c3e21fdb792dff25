#pragma once

#include "gui/kit/Style.h"

#include <QString>

#include <array>

// The 45 picture names of the skin, by slot; "" leaves a slot white.
using C_RJSkinNames = std::array<QString, C_RJStyle::kSlotCount>;

// Registers the resources this static library carries, the skin (":/Data/")
// and the translation (":/translation.qm"): without the call the linker drops them.
void RegisterSkinResource();

// The application style with its pictures read from enciphered files: every
// picture is <skin folder><name>.dat, an enciphered buffer holding PNG bytes.
class C_RJStyleCrypt : public C_RJStyle {
    Q_OBJECT
public:
    // Sets the process-wide skin folder that LoadFromCryptData reads from.
    C_RJStyleCrypt(const TextStyle* textStyles, const QColor& highlightColour, const QColor& buttonColour,
                   const QString& skinFolder);

    // One picture; usable before any style exists (the folder is then "").
    // A missing file gives a white 1 x 1 (logged unless the name is ""); a
    // file that cannot be opened or does not decipher to a picture gives a
    // null picture and a log line. *ok is true only for a real picture.
    static QPixmap LoadFromCryptData(const QString& name, bool* ok);

    // Fills the slots in order and stops with false at the first named
    // picture that fails; later slots stay empty.
    virtual bool LoadSkin(const C_RJSkinNames& names);
};
