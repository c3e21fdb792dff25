#pragma once

#include <QImage>
#include <QString>

// Pictures of the screen for people to look at: <build>/test/screenshots/<name>.png.

// The whole screen; offscreen that is every top-level window composed.
bool SaveScreenshot(const QString& name);
// Any picture a test drew itself.
bool SaveScreenshotImage(const QImage& image, const QString& name);
// Where the picture of that name goes.
QString ScreenshotPath(const QString& name);
