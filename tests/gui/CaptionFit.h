#pragma once

#include <QList>
#include <QString>

class C_RJStyle;
class QWidget;

// A caption wider than the room its widget gives it.
struct S_CaptionMisfit {
    QString widget; // its object name, or its class, and its text
    int width;      // of the caption's widest line, in pixels
    int room;       // in pixels
};

// The visible labels and buttons of `root` (itself included) whose caption
// does not fit on its lines, measured as `style` draws them: a label's text
// in its own font within its contents less margin and indent, unless the
// label wraps; a push button's caption in the style's caption font within its
// contents, less its icon; a check box's or radio button's in its own font
// beside its indicator.
QList<S_CaptionMisfit> CaptionMisfits(const QWidget& root, const C_RJStyle& style);
