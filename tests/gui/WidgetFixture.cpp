/*
 * Makes the widget application and copies packed skin files into a test's folder.
 */
#include "WidgetFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

std::unique_ptr<QApplication> NewWidgetApplication(int& argc, char** argv)
{
    // Must precede the construction of QApplication, which reads the setting.
    QGuiApplication::setDesktopSettingsAware(false);
    return std::make_unique<QApplication>(argc, argv);
}

QString CopyPackedSkin(const QString& folder, const QStringList& without)
{
    const QString packed = QStringLiteral(SOLVANTA_SKIN_DIR "/Data/");
    QDirIterator files(packed, {QStringLiteral("*.dat")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = files.next().mid(packed.size());
        // Dropping the four characters of ".dat" means `without` holds relative paths with no
        // extension: "sub/a" leaves out "sub/a.dat".
        if (without.contains(relative.chopped(4)))
            continue;
        QDir().mkpath(QFileInfo(folder + relative).path());
        QFile::copy(files.filePath(), folder + relative);
    }
    return folder;
}
