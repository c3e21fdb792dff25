#pragma once

#include <QString>

#include <functional>

class QFontMetrics;

// The text as its head, "..." and its tail, as long as the check allows: the
// candidates keep n characters each side, from n = length / 2 - 2 down by 2
// while n >= 0, and the first that fits is the result. A text that fits, or
// one too short to have a candidate, comes back unchanged; when no candidate
// fits, the shortest one. Widths grow with n, so the first that fits is
// found by a binary search, started near `guess` (the characters kept each
// side, -1 for none) when the caller can estimate it. A cut never splits a
// surrogate pair: it moves by one character instead.
QString ShortenMiddle(const QString& text, const std::function<bool(const QString&)>& fits, int guess = -1);

// The candidate that keeps n characters (UTF-16 units) each side.
QString MiddleCandidate(const QString& text, int n);

// The text shortened as above until the font measures it narrower than the
// width, or no wider with widthFits; the search starts from the whole text's
// average width per character.
QString ShortenToWidth(const QFontMetrics& metrics, const QString& text, int width, bool widthFits);
