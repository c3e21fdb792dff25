// KitDemo: shows the kit window until closed, or for the seconds given as its
// one argument. scripts/screenshots captures it under a virtual X screen.

#include "KitWindow.h"
#include "support/FakeClock.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QGuiApplication::setDesktopSettingsAware(false);
    QApplication app(argc, argv);
    RegisterSkinResource();
    FakeClock clock;
    KitWindow window(clock);
    window.move(0, 0);
    window.show();
    if (argc > 1)
        QTimer::singleShot(QString::fromLocal8Bit(argv[1]).toInt() * 1000, &app, &QApplication::quit);
    return app.exec() == 0 && window.SkinLoaded() ? 0 : 1;
}
