/*
 * Cuts a picture into nine pieces and draws them onto a rectangle of another size. ComputeSlices
 * pairs each source piece with its target; corners keep their size, edges stretch one way and the
 * centre both ways. DrawSlices can then repeat the drawing without computing again.
 */
#include "gui/kit/Slices.h"

#include <QPainter>
#include <QPixmap>

C_RJSlices ComputeSlices(const QRect& target, const QSize& picture, int left, int right, int top, int bottom)
{
    // Column and row edges in the picture and in the target.
    const int pw = picture.width(), ph = picture.height(), w = target.width(), h = target.height();
    // Four edges bound three columns. A picture 30 wide with borders of 5 gives 0, 5, 25, 30; a
    // target 100 wide gives 0, 5, 95, 100, so the middle 20 pixels stretch to 90.
    const int sx[] = {0, left, pw - right, pw}, sy[] = {0, top, ph - bottom, ph};
    const int tx[] = {0, left, w - right, w}, ty[] = {0, top, h - bottom, h};
    // Column and row of each piece, in the order of C_RJSlices::Piece.
    const int cell[C_RJSlices::PieceCount][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 0}, {1, 2}, {0, 1}, {2, 1}, {1, 1}};
    C_RJSlices slices;
    for (int piece = 0; piece < C_RJSlices::PieceCount; ++piece) {
        const int c = cell[piece][0], r = cell[piece][1];
        slices.source[piece] = QRect(sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r]);
        slices.target[piece] = QRect(target.x() + tx[c], target.y() + ty[r], tx[c + 1] - tx[c], ty[r + 1] - ty[r]);
    }
    return slices;
}

void DrawSlices(QPainter& painter, const QPixmap& picture, const C_RJSlices& slices, bool tiledCentre)
{
    for (int piece = 0; piece < C_RJSlices::PieceCount; ++piece) {
        const QRect& source = slices.source[piece];
        const QRect& target = slices.target[piece];
        // With all borders 0, just the centre has an area.
        if (source.isEmpty() || target.isEmpty())
            continue;
        // Tiling repeats a whole pixmap, so the centre is cut out first.
        if (tiledCentre && piece == C_RJSlices::Centre)
            painter.drawTiledPixmap(target, picture.copy(source));
        else
            painter.drawPixmap(target, picture, source);
    }
}
