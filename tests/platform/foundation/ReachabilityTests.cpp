/*
 * Checks how the kind of network and the reachability of a host are worked out from kernel routing
 * tables. The first test passes table text straight to the static parsers, while the fixture
 * writes a route file and interface folders under a temporary root and builds a SystemReachability
 * over those paths. The last test swaps the process-wide shared instance for a fake and has to put
 * the former one back, because that instance outlives the test.
 */
#include "foundation/FakeReachability.h"
#include "foundation/SystemReachability.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

constexpr const char* routeHeader
    = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(SystemReachability, DefaultRouteIsTheLowestMetricUpRouteToZeroSlashZero)
{
    struct Case {
        const char* name;
        std::string table;
        std::optional<std::string> expected;
    };
    // Flags are hexadecimal, with bit 1 for up and bit 2 for gateway, so 0003 qualifies and 0002
    // is a gateway route that is down. A default route has both destination and mask zero. In the
    // "lowest metric wins" table the metrics are 600, 700 and 100 and the winner comes last, so
    // taking the first match would fail.
    const Case cases[] = {
        { "none", routeHeader, std::nullopt },
        { "empty file", "", std::nullopt },
        { "only a subnet", std::string(routeHeader) + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
            std::nullopt },
        { "one default",
            std::string(routeHeader) + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                + "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
            "wlan0" },
        { "lowest metric wins",
            std::string(routeHeader) + "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                + "wwan0\t00000000\t0100000A\t0003\t0\t0\t700\t00000000\t0\t0\t0\n"
                + "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
            "eth0" },
        { "a down route is ignored",
            std::string(routeHeader) + "eth0\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", std::nullopt },
        { "short and junk lines", std::string(routeHeader) + "eth0 00000000\n\n\t\t\nrubbish\n", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemReachability::defaultRouteInterface(c.table), c.expected) << c.name;

    // The first row is an up gateway route (flags 00000003) to the all-zero prefix of length 00.
    // The second has the same destination, but its flags 00200200 lack the up bit, so it must not
    // count.
    EXPECT_TRUE(SystemReachability::hasIpv6DefaultRoute(
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
        "00000400 00000001 00000000 00000003     eth0\n"));
    EXPECT_FALSE(SystemReachability::hasIpv6DefaultRoute(
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
        "ffffffff 00000001 00000000 00200200       lo\n"));
}

// A fabricated /proc/net/route and /sys/class/net under a temporary folder.
class FakeKernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random suffix keeps test processes running at the same time out of each other's
        // folders.
        m_root = fs::temp_directory_path() / ("tessaly-reach-" + std::to_string(std::random_device {}()));
        fs::create_directories(m_root / "net");
        fs::create_directories(m_root / "wlan0" / "wireless");
        fs::create_directories(m_root / "eth0");
        fs::create_directories(m_root / "usb0");
        // The usb0 folder has to exist first, since an ofstream does not create parent folders.
        std::ofstream(m_root / "usb0" / "uevent") << "DEVTYPE=wwan\nINTERFACE=usb0\n";
        fs::create_directories(m_root / "wwan0");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Truncating leaves exactly one default route per call. The stream is a temporary, so the file
    // is flushed and closed before reachability reads it. No ipv6_route file is ever written, so
    // the answer rests on the IPv4 table.
    NetworkKind kindWithDefaultVia(const std::string& interfaceName)
    {
        std::ofstream(m_root / "route", std::ios::trunc)
            << routeHeader << interfaceName << "\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
        SystemReachability reachability(m_root / "route", m_root / "ipv6_route", m_root);
        return reachability.defaultRouteKind();
    }

    fs::path m_root;
};

TEST_F(FakeKernel, InterfaceKindDecidesWifiOrWwan)
{
    EXPECT_EQ(kindWithDefaultVia("wlan0"), NetworkKind::Wifi);
    EXPECT_EQ(kindWithDefaultVia("eth0"), NetworkKind::Wifi) << "wired counts as not cellular";
    EXPECT_EQ(kindWithDefaultVia("usb0"), NetworkKind::Wwan);
    EXPECT_EQ(kindWithDefaultVia("wwan0"), NetworkKind::Wwan);
    // No ppp0 folder exists, so only the name can give this answer.
    EXPECT_EQ(kindWithDefaultVia("ppp0"), NetworkKind::Wwan);
    // As a folder name this would lead out of m_root, yet it gets the same answer as the wired
    // interface.
    EXPECT_EQ(kindWithDefaultVia(".."), NetworkKind::Wifi);

    // A table with only its header is readable but has no default route, which gives None rather
    // than Unknown.
    std::ofstream(m_root / "route", std::ios::trunc) << routeHeader;
    SystemReachability none(m_root / "route", m_root / "ipv6_route", m_root);
    EXPECT_EQ(none.defaultRouteKind(), NetworkKind::None);
    EXPECT_FALSE(none.isHostReachable("192.0.2.1")) << "no route, no reachability";
    EXPECT_TRUE(none.isHostReachable("127.0.0.1")) << "loopback needs no route";
    EXPECT_FALSE(none.isHostReachable(""));

    SystemReachability missing(m_root / "absent", m_root / "absent6", m_root);
    EXPECT_EQ(missing.defaultRouteKind(), NetworkKind::Unknown) << "unreadable tables say nothing";
    EXPECT_FALSE(missing.isHostReachable("192.0.2.1"));
    // The header-only file now stands in for the IPv6 table, and its title line must not pass for
    // a route.
    SystemReachability onlySix(m_root / "absent", m_root / "route", m_root);
    EXPECT_EQ(onlySix.defaultRouteKind(), NetworkKind::None) << "one readable table is an answer";
}

TEST(Reachability, SharedInstanceCanBeReplacedByAFake)
{
    auto fake = std::make_shared<FakeReachability>();
    // The returned instance is held so that it can be reinstated at the end.
    auto previous = Reachability::setShared(fake);
    fake->setKind(NetworkKind::Wwan);
    fake->setReachableHosts({ "game.example" });
    EXPECT_EQ(Reachability::shared().defaultRouteKind(), NetworkKind::Wwan);
    EXPECT_TRUE(Reachability::shared().isHostReachable("game.example"));
    EXPECT_FALSE(Reachability::shared().isHostReachable("other.example"));
    // With no network, even a listed host is unreachable.
    fake->setKind(NetworkKind::None);
    EXPECT_FALSE(Reachability::shared().isHostReachable("game.example"));
    // Only the three isHostReachable calls count; defaultRouteKind does not.
    EXPECT_EQ(fake->hostQueries(), 3);
    Reachability::setShared(previous);
    EXPECT_NE(&Reachability::shared(), fake.get());
}

} // namespace
} // namespace tessaly
