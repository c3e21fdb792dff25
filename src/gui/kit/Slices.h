#pragma once

#include <QRect>
#include <QSize>

class QPainter;
class QPixmap;

// The nine pieces of a picture with four fixed borders laid over a target
// rectangle: the corners keep their size, the edges stretch along their side
// and the centre both ways. With all borders 0 the centre is the whole picture.
struct C_RJSlices {
    enum Piece { TopLeft, TopRight, BottomLeft, BottomRight, Top, Bottom, Left, Right, Centre, PieceCount };
    QRect source[PieceCount];
    QRect target[PieceCount];
};

C_RJSlices ComputeSlices(const QRect& target, const QSize& picture, int left, int right, int top, int bottom);

// Draws the pieces in the order of Piece. A piece whose source or target has
// a side of 0 or less is skipped: QPainter would take an empty source for the
// whole picture. A tiled centre repeats its source from the target's corner.
void DrawSlices(QPainter& painter, const QPixmap& picture, const C_RJSlices& slices, bool tiledCentre = false);
