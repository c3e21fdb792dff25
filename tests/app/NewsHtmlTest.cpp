/*
 * Runs RewriteNewsHtml on small pages in the news folder and checks both of its results: the list
 * of names it returns and the page it writes beside the input, under the same name without ".tmp".
 * The fixture starts the centre, then a test writes an input, calls the rewriter and reads the
 * output back. Expected values come from a hand-written table and from Python's own HTML parser.
 */
#include "CentreFixture.h"

#include "app/NewsHtml.h"
#include "base/Shortcuts.h"
#include "support/Process.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class NewsHtmlTest : public CentreTest {
protected:
    void SetUp() override
    {
        CentreTest::SetUp();
        StartCentre();
        news = GetUserDataPath() + "news/";
        QDir().mkpath(news);
    }
    // Rewrites one page; returns the names and leaves the output in `output`.
    QStringList Rewrite(const QByteArray& page)
    {
        // Each call uses the same two files, so `output` holds the page of the latest call only.
        WriteAll(news + "index.html.tmp", page);
        const QStringList names = RewriteNewsHtml(news + "index.html.tmp");
        output = ReadAll(news + "index.html");
        return names;
    }

    QString news;
    QByteArray output;
};

} // namespace

TEST_F(NewsHtmlTest, RewritesSafeReferencesAndLeavesTheRest)
{
    struct Case {
        const char* line;
        QStringList names;
        const char* expected;   // "@" stands for the news folder
    };
    // Within a line the names from src come before those from background: the second case has
    // t.png first in the text, yet u.png first in the list. An unclosed quote, a parent or
    // absolute path, a backslash, a URL, a percent escape or an empty value keeps the reference as
    // it was and out of the list.
    const Case cases[] = {
        {"<img src=\"a.png\"><img src=\"img/b.gif\" background=\"bg.jpg\">\n", {"a.png", "img/b.gif", "bg.jpg"},
         "<img src=\"@a.png\"><img src=\"@img/b.gif\" background=\"@bg.jpg\">\n"},
        {"<TD BACKGROUND=\"t.png\"><IMG SRC=\"u.png\">\n", {"u.png", "t.png"},
         "<TD BACKGROUND=\"@t.png\"><IMG SRC=\"@u.png\">\n"},
        {"<img src=\"ok.png\"><img src=\"open.png>\n", {"ok.png"}, "<img src=\"@ok.png\"><img src=\"open.png>\n"},
        {"<img src=\"../x\"><img src=\"/etc/x\"><img src=\"a\\b\">\n", {},
         "<img src=\"../x\"><img src=\"/etc/x\"><img src=\"a\\b\">\n"},
        {"<img src=\"http://h/x\"><img src=\"%2e%2e/x\"><img src=\"\">\n", {},
         "<img src=\"http://h/x\"><img src=\"%2e%2e/x\"><img src=\"\">\n"},
        {"no references here\n", {}, "no references here\n"},
    };
    for (const Case& c : cases) {
        const QStringList names = Rewrite(c.line);
        EXPECT_EQ(names, c.names) << c.line;
        EXPECT_EQ(output, QByteArray(c.expected).replace("@", news.toUtf8())) << c.line;
    }
    // Comes from the fourth case; the log is read once, after the whole table has run.
    EXPECT_TRUE(CoreLog().contains("-Error-RewriteNewsHtml() > unsafe reference left unchanged: ../x"));
}

TEST_F(NewsHtmlTest, NamesMatchWhatAnHtmlParserFinds)
{
    const QByteArray page = "<html><body background=\"back.png\">\n"
                            "<p>news</p><img src=\"pics/one.png\" alt=\"1\"><img src=\"two-2.gif\">\n"
                            "<table><tr><td background=\"cell_bg.jpg\">x</td></tr></table>\n"
                            "</body></html>\n";
    const QStringList names = Rewrite(page);
    const ProgramResult python = RunPython("import sys, html.parser\n"
                                           "class P(html.parser.HTMLParser):\n"
                                           "    def handle_starttag(self, tag, attrs):\n"
                                           "        for k, v in attrs:\n"
                                           "            if k in ('src', 'background'): print(v)\n"
                                           "P().feed(open(sys.argv[1]).read())\n",
                                           {news + "index.html.tmp"});
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    QStringList parsed = QString::fromUtf8(python.out).split('\n', Qt::SkipEmptyParts);
    // Both lists are sorted so that this comparison is about the names alone; the last check then
    // fixes the order, line by line down the page.
    QStringList sortedNames = names;
    sortedNames.sort();
    parsed.sort();
    EXPECT_EQ(sortedNames, parsed);
    EXPECT_EQ(names, QStringList({"back.png", "pics/one.png", "two-2.gif", "cell_bg.jpg"}));
}

TEST_F(NewsHtmlTest, MissingInputOrNameWithoutExtensionGivesNothing)
{
    EXPECT_TRUE(RewriteNewsHtml(news + "absent.html.tmp").isEmpty());
    EXPECT_FALSE(QFile::exists(news + "absent.html"));
    // With no extension to drop there is no separate output name, so the input itself must keep
    // its bytes.
    WriteAll(news + "noext", "<img src=\"a.png\">\n");
    EXPECT_TRUE(RewriteNewsHtml(news + "noext").isEmpty());
    EXPECT_EQ(ReadAll(news + "noext"), "<img src=\"a.png\">\n");
}
