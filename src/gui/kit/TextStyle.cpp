#include "gui/kit/TextStyle.h"

// Starts from the application's default font, so an unset size or weight
// keeps the application's.
TextStyle::TextStyle(const QString& family, const QColor& colour, int pointSize, int weight, bool italic)
    : m_colour(colour)
{
    m_font.setFamily(family);
    if (pointSize > 0)
        m_font.setPointSize(pointSize);
    if (weight >= 0)
        m_font.setWeight(QFont::Weight(weight));
    m_font.setItalic(italic);
}

TextStyle::TextStyle(const QFont& font, const QColor& colour) : m_colour(colour), m_font(font) {}
