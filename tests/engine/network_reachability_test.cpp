// Whether the game counts as online: the machine's own answer, asked at most once a second,
// with the rule that a failed connection marks the network down for a while on top.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/network_probe.h"

using namespace Kestrel::Engine;

namespace {
// Answers with whatever state the test last set and counts the questions, so a test can tell a
// fresh answer from a remembered one.
class ScriptedProbe : public NetworkProbe {
public:
    NetworkState state;
    int queries = 0;
    NetworkState Query() override {
        ++queries;
        return state;
    }
};

class Reachability : public testing::Test {
protected:
    // The fixture keeps its own pointer so that a test can change the answer after the probe has
    // been handed over.
    std::shared_ptr<ScriptedProbe> probe = std::make_shared<ScriptedProbe>();
    void SetUp() override { Application::SetNetworkProbe(probe); }
    // All of this state is static in Application and would leak into later tests: the probe, the
    // local-services rule, a recorded failure and the recheck period.
    void TearDown() override {
        Application::SetNetworkProbe(nullptr);
        Application::SetLocalServicesOnly(false);
        Application::ReportConnectionResult(true);
        Application::networkRecheckSeconds = 1;
    }
    // Folds the kinds of reachability into one yes or no, as these tests only care whether there
    // is a network at all.
    static bool Online() { return Application::internetReachability() != NetworkReachability::NotReachable; }
};

TEST_F(Reachability, AUsableNetworkIsARoutedInterfaceOrLoopbackWhenEveryServiceIsLocal) {
    struct Case {
        bool routed, loopback, localServices, online;
    } cases[] = {
        {false, false, false, false}, {false, true, false, false}, {true, true, false, true},
        {false, true, true, true},    {false, false, true, false}, {true, false, true, true},
    };
    // The expected answer is routed, or loopback together with local services. Loopback alone is
    // not enough while some service lies elsewhere, as the second row shows, and local services
    // without loopback do not help either, as the fifth shows.
    for (const Case& c : cases) {
        probe->state = {c.routed, c.loopback};
        Application::SetLocalServicesOnly(c.localServices);
        EXPECT_EQ(Online(), c.online) << "routed " << c.routed << ", loopback " << c.loopback << ", local services "
                                      << c.localServices;
    }
}

TEST_F(Reachability, TheMachineIsAskedAtMostOncePerPeriodAndAFailedConnectionStaysOnTop) {
    // An hour cannot run out during the test, so the second call has to use the remembered answer:
    // the probe already reports a route, yet the result stays false and the count stays at 1.
    Application::networkRecheckSeconds = 3600;
    probe->state = {false, true};
    EXPECT_FALSE(Online());
    probe->state = {true, true};
    EXPECT_FALSE(Online()) << "the last answer holds until the period is over";
    EXPECT_EQ(probe->queries, 1);
    // With a period of zero the remembered answer is already too old, so the next call asks the
    // probe again and the count goes to 2.
    Application::networkRecheckSeconds = 0;
    EXPECT_TRUE(Online());
    EXPECT_EQ(probe->queries, 2);

    // The probe still reports a route here, so only the failed connection can make the answer
    // false.
    Application::ReportConnectionResult(false);
    EXPECT_FALSE(Online()) << "a failed connection marks it down whatever the machine says";
    const double saved = Application::reachabilityRetrySeconds;
    Application::reachabilityRetrySeconds = 0;
    EXPECT_TRUE(Online()) << "up again after a while";
    probe->state = {false, false};
    EXPECT_FALSE(Online()) << "but only while the machine still has a network";
    Application::reachabilityRetrySeconds = saved;
}

TEST(SystemNetworkProbe, ARouteMustBeUpOnAnInterfaceThatIsUpAndReachBeyondTheLink) {
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // Laid out like the Linux IPv4 route table, where addresses are hex with the bytes reversed:
    // 0100A8C0 is 192.168.0.1. A destination and mask of zero make it the default route.
    const std::string v4Default = header + "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string v4Down = header + "eth0\t0000A8C0\t00000000\t0000\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    // Builds one line in the layout of the Linux IPv6 route table. Only the destination, the flags
    // and the interface matter to the cases, so the other columns are fixed.
    auto v6 = [](const char* destination, const char* flags, const char* iface) {
        return std::string(destination) + " 40 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 " +
               "00000001 00000000 " + flags + "     " + iface + "\n";
    };
    // Link-local, multicast and the loopback address itself: a machine can have all three without
    // reaching anything beyond its own link.
    const std::string v6LinkOnly = v6("fe800000000000000000000000000000", "00000001", "eth0") +
                                   v6("ff000000000000000000000000000000", "00000001", "eth0") +
                                   v6("00000000000000000000000000000001", "80200001", "lo");
    const std::string v6Default = v6("00000000000000000000000000000000", "00000003", "eth0");
    struct Case {
        const char* what;
        std::string v4, v6;
        std::vector<std::string> up;
        bool routed;
    } cases[] = {
        {"an IPv4 default route", v4Default, "", {"eth0"}, true},
        {"a route on an interface that is down", v4Default, "", {"wlan0"}, false},
        {"a route that is not up", v4Down, "", {"eth0"}, false},
        {"only link-local and multicast IPv6 routes", header, v6LinkOnly, {"eth0"}, false},
        {"an IPv6 default route", header, v6LinkOnly + v6Default, {"eth0"}, true},
        {"no interface up", v4Default, v6Default, {}, false},
        {"tables that are not route tables", "garbage\nmore garbage zz yy\n", "1 2 3\n", {"eth0"}, false},
    };
    // Text that cannot be read as a route table must count as no route rather than as an error.
    // The case's description is printed when a check fails.
    for (const Case& c : cases) EXPECT_EQ(SystemNetworkProbe::HasRoute(c.v4, c.v6, c.up), c.routed) << c.what;
}

TEST(SystemNetworkProbe, LoopbackHostsAreThisMachine) {
    struct Case {
        const char* url;
        bool local;
    } cases[] = {
        {"http://127.0.0.1:8080/prod/", true},
        {"http://127.12.0.9/", true},
        {"http://localhost/prod/", true},
        {"https://LOCALHOST.:9000", true},
        {"http://game.localhost/", true},
        {"http://[::1]:8080/prod/", true},
        {"http://user@127.0.0.1/", true},
        {"https://gateway.example.com/prod/", false},
        {"http://128.0.0.1/", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://[::2]/", false},
        {"http://127.0.0.1@example.com/", false},
        {"127.0.0.1", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLoopbackUrl(c.url), c.local) << c.url;
}

}  // namespace
