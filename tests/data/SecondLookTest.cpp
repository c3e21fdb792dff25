#include "data/SecondLook.h"
#include "data/ResendList.h"

#include "ToolTestUtil.h"
#include "support/StampNow.h"
#include "support/TempEnv.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

class SecondLookTest : public TempEnvTest {
protected:
    // The stamp of the file as it is now, read in the current second.
    static S_RJReadStamp StampNow(const QString& path)
    {
        S_RJReadStamp stamp;
        EXPECT_TRUE(::StampNow(path, stamp));
        return stamp;
    }
};

// Each change made right after the read, in its second, is found once that
// second is over; a file left alone, or gone, is not. One wait serves all.
TEST_F(SecondLookTest, FindsTheFilesChangedSinceTheirReadAfterOneWait)
{
    const auto rename = [](const QString& from, const QString& to) {
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
        bool changed;
    } cases[] = {
        {"left alone", [](const QString&) {}, false},
        {"read", [](const QString& path) { ReadAll(path); }, false},
        {"rewritten at the same size", [](const QString& path) { WriteAll(path, "THE SAME SIZE"); }, true},
        {"appended to", [](const QString& path) { WriteAll(path, "the same size and more"); }, true},
        {"replaced by rename",
         [&](const QString& path) {
             WriteAll(path + ".new", "the same size");
             rename(path + ".new", path);
         },
         true},
        {"deleted", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, false},
    };
    C_RJSecondLook look;
    QStringList expected;
    for (const auto& c : cases) {
        const QString path = env.Path(QString::fromLatin1(c.name));
        WriteAll(path, "the same size");
        look.Add(c.name, StampNow(path));
        c.change(path);
        if (c.changed)
            expected << c.name;
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(look.Changed(), expected);
    EXPECT_LT(timer.elapsed(), 1100);
    // The second is over: a later look waits no more.
    timer.restart();
    EXPECT_EQ(look.Changed(), expected);
    EXPECT_LT(timer.elapsed(), 100);
    EXPECT_EQ(C_RJSecondLook().Changed(), QStringList());
}

// A read dated after the clock (the clock put back since) does not hold the
// run until the clock catches up: the look waits two seconds at most.
TEST_F(SecondLookTest, AClockPutBackSinceTheReadDoesNotHoldTheRun)
{
    const QString path = env.Path("file");
    WriteAll(path, "data");
    S_RJReadStamp stamp = StampNow(path);
    stamp.readSecond += 3600;
    C_RJSecondLook look;
    look.Add("file", stamp);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(look.Changed(), QStringList());
    EXPECT_LT(timer.elapsed(), 3000);
}

// The list survives the run: keys added stay until a run stores their files;
// an empty list leaves no file.
TEST_F(SecondLookTest, TheResendListKeepsItsKeysUntilTheirFilesAreSent)
{
    const QString path = env.Path("arenvoyer.txt");
    {
        C_RJResendList list(path);
        EXPECT_TRUE(list.Keys().isEmpty());
        list.Add({"0|0|/a b/c", "0|0|/été|x"});
        ASSERT_TRUE(list.Save());
    }
    C_RJResendList list(path);
    EXPECT_EQ(list.Keys(), QSet<QString>({"0|0|/a b/c", "0|0|/été|x"}));
    list.Sent("0|0|/a b/c");
    list.Sent("0|0|/not listed");
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(C_RJResendList(path).Keys(), QSet<QString>({"0|0|/été|x"}));
    list.Sent("0|0|/été|x");
    ASSERT_TRUE(list.Save());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
