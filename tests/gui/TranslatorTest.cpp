// The translator's keyed files, the program's translation file as the
// toolkit and Qt's own tools read it, and the check that every source text of
// the tree has its entry.
#include "WidgetFixture.h"

#include "gui/kit/StyleCrypt.h"
#include "gui/Translator.h"
#include "support/Process.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

// Texts as the program shows them: translated, absent from the file, and
// present with an empty translation.
const QStringList kSources{"Unite amovible", "Texte absent du fichier", "Fermeture dans"};
const QStringList kShown{"Unité amovible", "Texte absent du fichier", "Fermeture dans"};

QStringList Shown()
{
    QStringList shown;
    for (const QString& source : kSources)
        shown << RJT::tr(source.toUtf8().constData());
    return shown;
}

ProgramResult CheckTranslations(const QStringList& folders)
{
    return RunProgram(PythonProgram(), QStringList{SOLVANTA_SOURCE_DIR "/tests/tools/check_translations.py",
                                                   "--lupdate", SOLVANTA_LUPDATE, "--ts",
                                                   SOLVANTA_SOURCE_DIR "/resources/translation.ts"}
                                           + folders);
}

} // namespace

class TranslatorTest : public WidgetTest {
protected:
    TranslatorTest() { RegisterSkinResource(); }
};

TEST_F(TranslatorTest, KeyedFilesLoadOnceAndInstallOnlyWhenLoaded)
{
    RJT without(nullptr);
    EXPECT_FALSE(without.Load(0, ":/translation.qm"));
    EXPECT_FALSE(without.Install(0));

    RJT rjt(app.get());
    EXPECT_EQ(Shown(), kSources) << "nothing installed yet";
    const struct {
        const char* step;
        std::function<bool()> call;
        bool expected;
    } steps[] = {
        {"load 0", [&] { return rjt.Load(0, ":/translation.qm"); }, true},
        {"load 0 again", [&] { return rjt.Load(0, ":/translation.qm"); }, false},
        {"load a missing file", [&] { return rjt.Load(1, env.Path("none.qm")); }, false},
        {"install a key never loaded", [&] { return rjt.Install(3); }, false},
        {"install 0", [&] { return rjt.Install(0); }, true},
        // The missing file left an empty translator: it installs and changes nothing.
        {"install 1", [&] { return rjt.Install(1); }, true},
    };
    for (const auto& step : steps)
        EXPECT_EQ(step.call(), step.expected) << step.step;

    EXPECT_EQ(Shown(), kShown);
    QStringList fromWorker;
    std::unique_ptr<QThread> worker(QThread::create([&] { fromWorker = Shown(); }));
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    EXPECT_EQ(fromWorker, kShown);
}

TEST_F(TranslatorTest, DeletingTheTranslatorTakesItsFilesOut)
{
    {
        RJT rjt(app.get());
        ASSERT_TRUE(rjt.Load(0, ":/translation.qm"));
        ASSERT_TRUE(rjt.Install(0));
        EXPECT_EQ(Shown(), kShown);
    }
    EXPECT_EQ(Shown(), kSources);
}

// Qt's own converter reads the compiled file back: the program's texts in the
// class's context, then the toolkit's words that Qt's French translation lacks.
TEST(TranslationFile, LconvertReadsTheAccentedTextsInTheContextRJT)
{
    const ProgramResult ts = RunProgram(SOLVANTA_LCONVERT, {"-i", SOLVANTA_TRANSLATION_QM, "-of", "ts", "-o", "-"});
    ASSERT_EQ(ts.exitCode, 0) << ts.err.toStdString();
    const QString text = QString::fromUtf8(ts.out);
    EXPECT_TRUE(text.contains("<source>Unite amovible</source>\n        <translation>Unité amovible</translation>"))
        << text.toStdString();
    const QRegularExpression name("<context>\n    <name>(.*)</name>");
    QStringList contexts;
    for (const QRegularExpressionMatch& m : name.globalMatch(text))
        contexts << m.captured(1);
    EXPECT_EQ(contexts.join('|').toStdString(), "RJT|QAbstractFileIconProvider");
}

TEST(TranslationFile, EverySourceTextOfTheTreeHasAnEntry)
{
    const ProgramResult tree = CheckTranslations({SOLVANTA_SOURCE_DIR "/src"});
    EXPECT_EQ(tree.exitCode, 0) << tree.out.toStdString() << tree.err.toStdString();

    TempEnv env;
    WriteAll(env.Path("extra/Extra.cpp"),
             "#include \"base/Translator.h\"\n"
             "QString Extra() { return RJT::tr(\"Un texte sans traduction\"); }\n"
             "const char* kLabel = QT_TRANSLATE_NOOP(\"RJT\", \"Unite amovible\");\n");
    const ProgramResult extra = CheckTranslations({SOLVANTA_SOURCE_DIR "/src", env.Path("extra")});
    EXPECT_EQ(extra.exitCode, 1) << extra.err.toStdString();
    EXPECT_EQ(extra.out, "no entry in " SOLVANTA_SOURCE_DIR "/resources/translation.ts: 'Un texte sans traduction'\n");
}
