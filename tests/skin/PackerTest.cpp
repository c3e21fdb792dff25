// The skin packer run on small manifests of its own.

#include "base/Crypt.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The fill #3c91d2 is the colour qRgb(60, 145, 210) that the pixel check below expects; the two
// must change together.
const QByteArray kSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\" viewBox=\"0 0 4 3\">"
    "<rect width=\"4\" height=\"3\" fill=\"#3c91d2\"/></svg>\n";

// SOLVANTA_SKINPACK is set by the build and names the packer program, so these tests judge it by
// its exit code, error output and files alone.
class PackerTest : public TempEnvTest {
protected:
    // Writes the manifest and square.svg, runs the packer into out/.
    ProgramResult Pack(const QByteArray& manifest)
    {
        // Each call rewrites both inputs but leaves out/ alone, so a second call in one test packs
        // over the results of the first.
        WriteAll(env.Path(QStringLiteral("skin/square.svg")), kSquare);
        WriteAll(env.Path(QStringLiteral("skin/manifest.txt")), manifest);
        return RunProgram(QStringLiteral(SOLVANTA_SKINPACK),
                          {env.Path(QStringLiteral("skin/manifest.txt")), env.Path(QStringLiteral("out"))});
    }
    QString Out(const QString& relative) const { return env.Path(QStringLiteral("out/") + relative); }
};

// Each row is one broken manifest or source. The packer must exit with 1, name the reason on its
// error output and leave no resource list.
TEST_F(PackerTest, FaultsEndTheRunWithTheirReason)
{
    const struct {
        const char* what;
        QByteArray manifest;
        QByteArray source;   // written as bad.svg when not empty
        // Only a part of the error output, so paths and line details around it may vary.
        const char* message;
    } cases[] = {
        {"missing source", "a.png 4 3 none.svg\n", {}, "none.svg does not exist"},
        {"not XML", "a.png 4 3 bad.svg\n", "<svg width=\"4\" height=\"3\"", "is not a valid SVG"},
        {"not SVG", "a.png 4 3 bad.svg\n", "plain text\n", "is not a valid SVG"},
        {"element Qt cannot draw", "a.png 4 3 bad.svg\n",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
         "<rect width=\"4\" height=\"3\" fill=\"url(#nowhere)\"/></svg>",
         "is not a valid SVG"},
        {"size 0", "a.png 0 3 square.svg\n", {}, "both sides must be at least 1"},
        {"size not a number", "a.png four 3 square.svg\n", {}, "both sides must be at least 1"},
        {"SVG of another size", "a.png 4 4 square.svg\n", {}, "is 4 x 3, the manifest says 4 x 4"},
        {"name listed twice", "a.png 4 3 square.svg\nb.png 4 3 square.svg\na.png 4 3 square.svg\n", {},
         "a.png is listed twice"},
        {"field missing", "a.png 4 3\n", {}, "expected \"name width height source\""},
        {"no picture", "# nothing\n", {}, "lists no picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each row without earlier output, so the check for a missing skin.qrc speaks for
        // this run only.
        QDir(env.Path(QStringLiteral("out"))).removeRecursively();
        if (!c.source.isEmpty())
            WriteAll(env.Path(QStringLiteral("skin/bad.svg")), c.source);
        const ProgramResult r = Pack(c.manifest);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
        EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("skin.qrc"))));
    }
}

// The manifest also holds a comment, an empty line, repeated spaces and a name in a subfolder, all
// of which the packer must cope with.
TEST_F(PackerTest, WritesEncipheredPicturesPlainCopiesAndTheResourceList)
{
    const ProgramResult r = Pack("# comment\n\nimg_a.bmp 4 3 square.svg\ncheck/b.png  4  3  square.svg\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    for (const QString& name : {QStringLiteral("img_a.bmp"), QStringLiteral("check/b.png")}) {
        SCOPED_TRACE(name.toStdString());
        // The new ending is added to the full name: "img_a.bmp" gives "png/img_a.bmp.png" and
        // "Data/img_a.bmp.dat".
        const QByteArray png = ReadAll(Out(QStringLiteral("png/") + name + QStringLiteral(".png")));
        // Even a picture named .bmp must hold PNG data, which begins with this signature.
        ASSERT_TRUE(png.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(png);
        EXPECT_EQ(image.size(), QSize(4, 3));
        EXPECT_EQ(image.pixel(2, 1), qRgb(60, 145, 210));
        // Deciphering must give back the plain copy byte for byte, not just a picture that looks
        // alike.
        const std::optional<QByteArray> plain = DeCryptBuffer(ReadAll(Out(QStringLiteral("Data/") + name + QStringLiteral(".dat"))));
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(*plain, png);
    }
    EXPECT_EQ(ReadAll(Out(QStringLiteral("skin.qrc"))),
              "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/Data\">\n"
              "  <file alias=\"img_a.bmp.dat\">Data/img_a.bmp.dat</file>\n"
              "  <file alias=\"check/b.png.dat\">Data/check/b.png.dat</file>\n"
              "</qresource>\n</RCC>\n");
}

// The build recompiles the resources when the list is newer: an unchanged
// list keeps its time, a changed one is rewritten.
TEST_F(PackerTest, ResourceListIsRewrittenOnlyWhenTheNamesChange)
{
    ASSERT_EQ(Pack("a.png 4 3 square.svg\n").exitCode, 0);
    QFile qrc(Out(QStringLiteral("skin.qrc")));
    // A day back, so that a rewrite shows clearly in the file's time.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
    ASSERT_TRUE(qrc.open(QIODevice::ReadWrite));
    ASSERT_TRUE(qrc.setFileTime(old, QFileDevice::FileModificationTime));
    qrc.close();

    // The extra space changes the manifest's text but not its names, so the list must be left as
    // it is.
    ASSERT_EQ(Pack("a.png  4 3 square.svg\n").exitCode, 0);
    EXPECT_EQ(QFileInfo(qrc.fileName()).lastModified().toUTC(), old);

    ASSERT_EQ(Pack("a.png 4 3 square.svg\nb.png 4 3 square.svg\n").exitCode, 0);
    EXPECT_NE(QFileInfo(qrc.fileName()).lastModified().toUTC(), old);
    EXPECT_TRUE(ReadAll(qrc.fileName()).contains("b.png.dat"));
}

} // namespace
