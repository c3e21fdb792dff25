/*
 * Reads the skin manifest and loads packed pictures by deciphering them in memory; a file that
 * cannot be opened gives an empty list or a null image, not an error.
 */
#include "skin/SkinFiles.h"

#include "base/Crypt.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

QList<SkinLine> ReadSkinManifest()
{
    QList<SkinLine> lines;
    QFile file(QStringLiteral(SOLVANTA_SKIN_MANIFEST));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // Lines without exactly four fields are skipped silently, and a size that is no number
        // becomes 0.
        if (f.size() == 4)
            lines.append({f[0], QSize(f[1].toInt(), f[2].toInt()), f[3]});
    }
    return lines;
}

QImage LoadPackedPicture(const QString& name)
{
    // The name keeps its own ending: "a.png" is read from "Data/a.png.dat".
    QFile file(QStringLiteral(SOLVANTA_SKIN_DIR "/Data/") + name + QStringLiteral(".dat"));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const std::optional<QByteArray> plain = DeCryptBuffer(file.readAll());
    return plain ? QImage::fromData(*plain) : QImage();
}
