/*
 * Checks that HasDefaultRoute finds a usable default route in routing table text, first with
 * made-up tables and then with the system's own, where a second simple reading gives the expected
 * answer.
 */
#include "platform/NetState.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const char kTitle[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(NetState, DefaultRouteTable)
{
    const struct {
        const char* routes;
        bool online;
    } cases[] = {
        {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", true},
        {"eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", false},   // a subnet only
        {"eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", false},   // not up
        {"", false},
        {"eth0 zz", false},
    };
    // A route counts when its destination is zero and the lowest flag bit, "up", is set: flags
    // 0003 pass and 0002 fail.
    for (const auto& c : cases)
        EXPECT_EQ(plat::HasDefaultRoute(QByteArray(kTitle) + c.routes), c.online) << c.routes;
    // A first line is the title, whatever it holds.
    EXPECT_FALSE(plat::HasDefaultRoute("eth0\t00000000\t0102A8C0\t0003\n"));
}

TEST(NetState, TheSystemTableReads)
{
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no routing table here";
    const QByteArray table = routes.readAll();
    // Agrees with a plain reading of the same table.
    bool expected = false;
    const QList<QByteArray> lines = table.split('\n');
    // Starts at 1 to pass over the title; simplified() folds the tabs and padding into single
    // blanks before the split.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        expected |= f.size() > 3 && f[1] == "00000000" && (f[3].toUInt(nullptr, 16) & 1);
    }
    EXPECT_EQ(plat::HasDefaultRoute(table), expected);
}

} // namespace
