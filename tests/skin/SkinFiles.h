#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// One line of the skin's manifest (resources/skin/manifest.txt).
struct SkinLine {
    QString name;
    QSize size;
    QString source;
};

QList<SkinLine> ReadSkinManifest();

// The picture of a name as the program gets it: the packed ".dat" deciphered
// and read without a format; null when any step fails.
QImage LoadPackedPicture(const QString& name);
