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
    const QString folder = QStringLiteral(SOLVANTA_SCREENSHOT_DIR);
    return !image.isNull() && QDir().mkpath(folder) &&
           image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
