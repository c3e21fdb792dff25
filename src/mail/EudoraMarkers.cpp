/*
 * Recognises marker lines by a case-sensitive prefix and cuts the path or name out of the text
 * behind it. When EudoraAttachmentPath leaves `closed` false, the caller must read one more line
 * and append what EudoraPathContinuation returns for it.
 */
#include "mail/EudoraMarkers.h"

#include "base/Log.h"

namespace {

// The three forms Eudora writes before an embedded picture's name.
const QLatin1String kEmbedMarkers[] = {QLatin1String("Contenu incorpore : "), QLatin1String("Embedded content : "),
                                       QLatin1String("Embedded Content: ")};

// The text before the first `end`; all of it without one.
QString UpTo(const QString& text, QChar end)
{
    const qsizetype at = text.indexOf(end);
    return at < 0 ? text : text.left(at);
}

}  // namespace

bool EudoraAttachmentPath(const QString& line, QString& path, bool& closed)
{
    if (!line.startsWith(kEudoraAttachmentMarker))
        return false;
    const QString rest = line.mid(kEudoraAttachmentMarker.size());
    // The marker already includes the opening quote, so the first quote left in `rest` is the
    // closing one.
    closed = rest.contains(QLatin1Char('"'));
    path = UpTo(rest, QLatin1Char('"'));
    return true;
}

QString EudoraPathContinuation(const QString& next)
{
    return UpTo(next, QLatin1Char('"'));
}

bool IsEudoraEmbeddedLine(const QString& line)
{
    for (const QLatin1String& marker : kEmbedMarkers)
        if (line.startsWith(marker))
            return true;
    return false;
}

bool EudoraEmbeddedName(const QString& line, QString& name)
{
    for (const QLatin1String& marker : kEmbedMarkers) {
        if (!line.startsWith(marker))
            continue;
        // "Embedded Content: a.gif: 01" gives "a.gif". `name` is set before the check below, so it
        // counts only when the result is true.
        name = UpTo(line.mid(marker.size()), QLatin1Char(':'));
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."))) {
            LogText(2, QStringLiteral("Eudora > embedded name ignored: ") + name);
            return false;
        }
        return true;
    }
    return false;
}
