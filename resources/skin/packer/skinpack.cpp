// skinpack <manifest> <output folder>: renders every picture of the skin's
// manifest from its SVG source, enciphers its PNG bytes in the program's
// buffer format and lists the enciphered files for the resource compiler:
//   <output>/Data/<name>.dat   the resource file the program reads
//   <output>/png/<name>.png    the plain picture, for tests and for looking at
//   <output>/skin.qrc          prefix "/Data", alias <name>.dat
// Any fault of the manifest or of a source ends the run with exit code 1.

#include "base/Crypt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

struct Picture {
    QString name;
    QSize size;
    QString source;
    int line;
};

QString g_renderWarnings;   // what Qt's SVG reader said about the current source

void collectWarning(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_renderWarnings += QStringLiteral("\n  ") + text;
}

[[noreturn]] void fail(const QString& text)
{
    std::fprintf(stderr, "skinpack: %s\n", qPrintable(text));
    std::exit(1);
}

QList<Picture> readManifest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read the manifest %1").arg(path));
    const QDir folder = QFileInfo(path).absoluteDir();
    QList<Picture> pictures;
    QSet<QString> names;
    int number = 0;
    QTextStream in(&file);
    while (!in.atEnd()) {
        ++number;
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const QString where = QStringLiteral("%1:%2").arg(path).arg(number);
        if (fields.size() != 4)
            fail(QStringLiteral("%1: expected \"name width height source\"").arg(where));
        bool wOk = false, hOk = false;
        const int w = fields[1].toInt(&wOk), h = fields[2].toInt(&hOk);
        if (!wOk || !hOk || w <= 0 || h <= 0)
            fail(QStringLiteral("%1: %2 has the size %3 x %4; both sides must be at least 1")
                     .arg(where, fields[0], fields[1], fields[2]));
        if (names.contains(fields[0]))
            fail(QStringLiteral("%1: %2 is listed twice").arg(where, fields[0]));
        names.insert(fields[0]);
        pictures.append({fields[0], QSize(w, h), folder.filePath(fields[3]), number});
    }
    if (pictures.isEmpty())
        fail(QStringLiteral("the manifest %1 lists no picture").arg(path));
    return pictures;
}

QByteArray renderPng(const Picture& picture)
{
    if (!QFileInfo(picture.source).isFile())
        fail(QStringLiteral("%1: the source %2 does not exist").arg(picture.name, picture.source));
    g_renderWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
    QSvgRenderer renderer(picture.source);
    QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    qInstallMessageHandler(previous);
    // A warning means Qt drew something other than the source says.
    if (!renderer.isValid() || !g_renderWarnings.isEmpty())
        fail(QStringLiteral("%1: %2 is not a valid SVG%3").arg(picture.name, picture.source, g_renderWarnings));
    if (renderer.defaultSize() != picture.size)
        fail(QStringLiteral("%1: %2 is %3 x %4, the manifest says %5 x %6")
                 .arg(picture.name, picture.source)
                 .arg(renderer.defaultSize().width()).arg(renderer.defaultSize().height())
                 .arg(picture.size.width()).arg(picture.size.height()));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        fail(QStringLiteral("%1: the PNG encoder failed").arg(picture.name));
    return png;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// The resource list changes only with the names: left untouched otherwise, so
// that the build system does not take it for a new list.
void writeQrc(const QString& path, const QList<Picture>& pictures)
{
    QByteArray qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/Data\">\n";
    for (const Picture& picture : pictures) {
        const QByteArray dat = (picture.name + QStringLiteral(".dat")).toUtf8();
        qrc += "  <file alias=\"" + dat + "\">Data/" + dat + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == qrc)
        return;
    old.close();
    writeFile(path, qrc);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);   // the SVG renderer sets up a font
    if (argc != 3)
        fail(QStringLiteral("usage: skinpack <manifest> <output folder>"));
    const QList<Picture> pictures = readManifest(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (const Picture& picture : pictures) {
        const QByteArray png = renderPng(picture);
        writeFile(out.filePath(QStringLiteral("png/") + picture.name + QStringLiteral(".png")), png);
        writeFile(out.filePath(QStringLiteral("Data/") + picture.name + QStringLiteral(".dat")), CryptBuffer(png));
    }
    writeQrc(out.filePath(QStringLiteral("skin.qrc")), pictures);
    return 0;
}
