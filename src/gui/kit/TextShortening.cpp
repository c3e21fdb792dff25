#include "gui/kit/TextShortening.h"

#include <QFontMetrics>

#include <algorithm>

QString MiddleCandidate(const QString& text, int n)
{
    int head = n;
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    int tail = n;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QStringLiteral("...") + text.right(tail);
}

QString ShortenMiddle(const QString& text, const std::function<bool(const QString&)>& fits, int guess)
{
    const int first = int(text.size()) / 2 - 2;
    if (first < 0 || fits(text))
        return text;
    // Candidate k keeps first - 2k characters each side; the last is the shortest.
    const int count = first / 2 + 1;
    const auto fitsAt = [&](int k) { return fits(MiddleCandidate(text, first - 2 * k)); };
    // The first candidate that fits lies in (low, high]; high = count - 1
    // stands for "none fits" as well. A guess narrows the range by steps
    // that double away from it.
    int low = -1;
    int high = count - 1;
    if (guess >= 0) {
        const int start = std::clamp((first - guess) / 2, 0, count - 1);
        if (fitsAt(start)) {
            high = start;
            for (int step = 1; high - step > low; step *= 2) {
                if (!fitsAt(high - step)) {
                    low = high - step;
                    break;
                }
                high -= step;
            }
        } else {
            low = start;
            for (int step = 1; low + step < high; step *= 2) {
                if (fitsAt(low + step)) {
                    high = low + step;
                    break;
                }
                low += step;
            }
        }
    }
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (fitsAt(middle))
            high = middle;
        else
            low = middle;
    }
    return MiddleCandidate(text, first - 2 * high);
}

// How many characters each side a shortened text of that width keeps, from
// the whole text's average width per character.
static int GuessKept(const QFontMetrics& metrics, const QString& text, int width)
{
    const int whole = metrics.horizontalAdvance(text);
    if (whole <= width)
        return -1;
    const int room = width - metrics.horizontalAdvance(QStringLiteral("..."));
    return int(qint64(std::max(room, 0)) * text.size() / (2 * qint64(whole)));
}

// The text shortened until it is narrower than the width, or no wider with
// widthFits.
QString ShortenToWidth(const QFontMetrics& metrics, const QString& text, int width, bool widthFits)
{
    const auto fits = [&metrics, width, widthFits](const QString& candidate) {
        const int advance = metrics.horizontalAdvance(candidate);
        return widthFits ? advance <= width : advance < width;
    };
    return ShortenMiddle(text, fits, GuessKept(metrics, text, width));
}
