/*
 * Pairs a colour with a font, given ready-made or built from its attributes.
 */
#include "gui/TextStyle.h"

TextStyle::TextStyle(const QString& family, const QColor& colour, int pointSize, int weight, bool italic)
    : m_colour(colour), m_font(family, pointSize, weight, italic)
{
}

TextStyle::TextStyle(const QFont& font, const QColor& colour) : m_colour(colour), m_font(font) {}
