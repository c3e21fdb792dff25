/*
 * Holds the fixed picture names and text style values and turns them into the running Qt style.
 * InstallProgramStyle builds the style over the caller's text styles and skin folder, loads the
 * shared name table into it and hands it to QApplication with its palette. ProgramTextStyles
 * builds a new array at each call, so the caller must keep the one it passes on, while the name
 * table is a single constant given out by reference.
 */
#include "gui/ProgramSkin.h"

#include <QApplication>

namespace {

// The position is the slot number, so no entry may be dropped or moved, and the empty strings keep
// later slots in place: counting from 0, img_radio.bmp is slot 8 and img_lineedit.bmp slot 21. One
// picture may fill several slots, as img_combofield.bmp does at 16, 19 and 20.
const C_RJSkinNames kNames = {
    QString(), QString(),
    QStringLiteral("img_check.bmp"), QStringLiteral("img_check_ch.bmp"), QStringLiteral("img_check_ch.bmp"),
    QStringLiteral("img_check_d.bmp"), QStringLiteral("img_check_ch_d.bmp"), QStringLiteral("img_check_ch_d.bmp"),
    QStringLiteral("img_radio.bmp"), QStringLiteral("img_radio_ch.bmp"), QStringLiteral("img_radio_d.bmp"),
    QStringLiteral("img_radio_ch_d.bmp"),
    QStringLiteral("img_btn.bmp"), QStringLiteral("img_btn_d.bmp"), QStringLiteral("img_btn_c.bmp"),
    QStringLiteral("img_btn_d.bmp"),
    QStringLiteral("img_combofield.bmp"), QStringLiteral("img_combobtn.bmp"), QStringLiteral("img_combobtn_c.bmp"),
    QStringLiteral("img_combofield.bmp"), QStringLiteral("img_combofield.bmp"),
    QStringLiteral("img_lineedit.bmp"),
    QStringLiteral("img_progress.bmp"), QStringLiteral("img_progress_f.bmp"), QStringLiteral("img_progress.bmp"),
    QString(), QStringLiteral("img_barHslide.bmp"), QString(), QStringLiteral("img_barHslide_d.bmp"),
    QString(), QStringLiteral("img_barVslide.bmp"), QString(), QStringLiteral("img_barVslide_d.bmp"),
    QStringLiteral("img_barVup.bmp"), QStringLiteral("img_barVdown.bmp"), QStringLiteral("img_barHleft.bmp"),
    QStringLiteral("img_barHright.bmp"), QStringLiteral("img_barVup_d.bmp"), QStringLiteral("img_barVdown_d.bmp"),
    QStringLiteral("img_barHleft_d.bmp"), QStringLiteral("img_barHright_d.bmp"),
    QStringLiteral("img_tabbtn.bmp"), QStringLiteral("img_tabbtn_c.bmp"), QStringLiteral("img_explorebtn.bmp"),
    QStringLiteral("img_explorebtn_c.bmp"),
};

} // namespace

const C_RJSkinNames& ProgramSkinNames()
{
    return kNames;
}

C_RJTextStyles ProgramTextStyles()
{
    const QString helvetica = QStringLiteral("Helvetica");
    const QString verdana = QStringLiteral("Verdana");
    const QColor black(0, 0, 0);
    // Indexes 1, 3, 4, 9, 10, 13 and 15 hold equal values, yet merging them would shift the number
    // of every style after them.
    return {{
        TextStyle(verdana, black, 7),
        TextStyle(helvetica, black, 8),
        TextStyle(helvetica, QColor(160, 160, 164), 8, -1, true),
        TextStyle(helvetica, black, 8),
        TextStyle(helvetica, black, 8),
        TextStyle(helvetica, QColor(250, 250, 250), 8, QFont::Bold),
        TextStyle(helvetica, QColor(111, 111, 111), 8, QFont::Bold),
        TextStyle(helvetica, QColor(200, 200, 200), -1),
        TextStyle(verdana, QColor(203, 108, 0), 8, QFont::Bold),
        TextStyle(helvetica, black, 8),
        TextStyle(helvetica, black, 8),
        TextStyle(helvetica, QColor(255, 255, 255), 8),
        TextStyle(verdana, black, 8),
        TextStyle(helvetica, black, 8),
        TextStyle(verdana, black, 8),
        TextStyle(helvetica, black, 8),
    }};
}

C_RJStyleCrypt* InstallProgramStyle(const TextStyle* textStyles, const QString& skinFolder, bool* loaded)
{
    auto* style = new C_RJStyleCrypt(textStyles, QColor(60, 145, 210), QColor(252, 252, 255), skinFolder);
    *loaded = style->LoadSkin(ProgramSkinNames());
    // QApplication takes ownership here: the returned pointer must not be deleted and goes stale
    // once another style is set. The style is installed even when *loaded is false.
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
    return style;
}
