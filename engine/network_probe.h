#pragma once
// What the machine says about its network, asked by Application::internetReachability: whether
// a connection could leave the machine at all, and whether the machine can reach itself.
#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Engine {

struct NetworkState {
    bool routed = false;    // an interface other than loopback is up and has a route
    bool loopback = false;  // the loopback interface is up
};

class NetworkProbe {
public:
    virtual ~NetworkProbe() = default;
    virtual NetworkState Query() = 0;
};

// Linux: the interfaces' flags from getifaddrs, their routes from /proc/net/route and
// /proc/net/ipv6_route.
class SystemNetworkProbe : public NetworkProbe {
public:
    NetworkState Query() override;

    // Whether one of `upInterfaces` has a route that is up in the kernel's route tables (the text
    // of /proc/net/route and /proc/net/ipv6_route). The link-local and multicast routes that every
    // interface with IPv6 gets do not count: they reach no other network.
    static bool HasRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                         const std::vector<std::string>& upInterfaces);
};

// The URL's host is this machine: "localhost" or a name under it, an address of 127.0.0.0/8, or
// ::1. A URL without a host is not.
bool IsLoopbackUrl(std::string_view url);

}  // namespace Kestrel::Engine
