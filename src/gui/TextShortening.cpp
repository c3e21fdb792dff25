/*
 * Shortens a text by replacing its middle with three dots, keeping as much of both ends as the
 * caller's test accepts.
 */
#include "gui/TextShortening.h"

QString MiddleCandidate(const QString& text, int n)
{
    int head = n;
    // A cut between the two halves of a surrogate pair would leave a broken character, so that end
    // gives up one more unit.
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    int tail = n;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QStringLiteral("...") + text.right(tail);
}

QString ShortenMiddle(const QString& text, const std::function<bool(const QString&)>& fits)
{
    const int first = int(text.size()) / 2 - 2;
    // Texts under 4 characters are returned whole, even if they do not fit.
    if (first < 0 || fits(text))
        return text;
    // Candidate k keeps first - 2k characters each side; the last is the shortest.
    const int count = first / 2 + 1;
    int low = 0;
    int high = count - 1;
    // Stands when no candidate fits. For 20 characters the candidates keep 8, 6, 4, 2 and 0 each
    // side; halving the range relies on a shorter one fitting whenever a longer one does.
    int found = count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (fits(MiddleCandidate(text, first - 2 * middle))) {
            found = middle;
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return MiddleCandidate(text, first - 2 * found);
}
