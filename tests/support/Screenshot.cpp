/*
 * Saves the primary screen or a given image as PNG, making the folder first; the answer is false
 * when there is no screen, the image is null or a step fails.
 */
#include "support/Screenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

bool SaveScreenshot(const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && SaveScreenshotImage(screen->grabWindow(0).toImage(), name);
}

bool SaveScreenshotImage(const QImage& image, const QString& name)
{
    return !image.isNull() && QDir().mkpath(QStringLiteral(SOLVANTA_SCREENSHOT_DIR)) &&
           image.save(ScreenshotPath(name));
}

QString ScreenshotPath(const QString& name)
{
    return QStringLiteral(SOLVANTA_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}
