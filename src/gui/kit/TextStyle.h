#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// A font and a text colour, copied by value; the GUI module keeps sixteen of
// them and panels and the style take them by index.
class TextStyle {
public:
    TextStyle() = default;   // the application's default font, opaque black
    // A point size or weight of -1 keeps the application's default font's.
    TextStyle(const QString& family, const QColor& colour, int pointSize, int weight = -1, bool italic = false);
    TextStyle(const QFont& font, const QColor& colour);

    const QColor& Colour() const { return m_colour; }
    const QFont& Font() const { return m_font; }

private:
    QColor m_colour = QColor(0, 0, 0);
    QFont m_font;
};
