/*
 * Answers whether the machine has a usable route out and whether a URL points back at the machine
 * itself. Query collects the running interfaces from getifaddrs, then hands their names and the
 * text of the kernel's route tables to HasRoute. HasRoute works on text alone, so it can be run on
 * sample tables. IsLoopbackUrl is independent of both and only parses: it resolves no names.
 */
#include "engine/network_probe.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace Kestrel::Engine {
namespace {
constexpr unsigned long kRouteUp = 0x1;  // RTF_UP

// The route tables are a few lines on a desktop; a cap keeps a strange /proc from costing much.
constexpr std::streamsize kMaxTableBytes = 1 << 20;

// Files under /proc report no useful size, so this reads up to the cap and trims to what arrived.
// A table that cannot be opened reads as empty, which means no routes.
std::string ReadTable(const char* path) {
    std::ifstream in(path);
    if (!in) return "";
    std::string text(static_cast<size_t>(kMaxTableBytes), '\0');
    in.read(text.data(), kMaxTableBytes);
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

bool IsUp(const std::string& iface, const std::vector<std::string>& up) {
    return std::find(up.begin(), up.end(), iface) != up.end();
}

// The whole field must be consumed: "0003" gives 3, while "3x" stops after one character and is
// refused. Sixteen hex digits are the most that fit 64 bits; stoul throws on text without digits
// or out of range, and both count as failure.
bool ParseFlags(const std::string& hex, unsigned long& out) {
    if (hex.empty() || hex.size() > 16) return false;
    try {
        size_t used = 0;
        out = std::stoul(hex, &used, 16);
        return used == hex.size();
    } catch (...) {
        return false;
    }
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

bool SystemNetworkProbe::HasRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                                  const std::vector<std::string>& upInterfaces) {
    // Iface Destination Gateway Flags ...: the first line names the columns.
    std::istringstream v4{std::string(ipv4Routes)};
    std::string line;
    for (bool header = true; std::getline(v4, line); header = false) {
        if (header) continue;
        std::istringstream cols(line);
        std::string iface, destination, gateway, flags;
        unsigned long f = 0;
        if (cols >> iface >> destination >> gateway >> flags && ParseFlags(flags, f) && (f & kRouteUp) &&
            IsUp(iface, upInterfaces))
            return true;
    }
    // destination, its length, source, its length, next hop, metric, uses, references, flags,
    // interface.
    std::istringstream v6{std::string(ipv6Routes)};
    // This table has no header line, so its first line is already a route.
    while (std::getline(v6, line)) {
        std::istringstream cols(line);
        std::string destination, cells[8], iface;
        if (!(cols >> destination)) continue;
        bool complete = true;
        // Reads the eight fields between destination and interface, so cells[7] is the flags. A
        // short line clears `complete` and is skipped.
        for (std::string& c : cells) complete = complete && static_cast<bool>(cols >> c);
        if (!complete || !(cols >> iface)) continue;
        unsigned long f = 0;
        if (!ParseFlags(cells[7], f) || !(f & kRouteUp) || !IsUp(iface, upInterfaces)) continue;
        const std::string d = Lower(destination);
        // The four fe prefixes together are fe80::/10, link-local: the ten fixed bits leave the
        // third hex digit anywhere from 8 to b. ff is multicast.
        if (d.rfind("fe8", 0) == 0 || d.rfind("fe9", 0) == 0 || d.rfind("fea", 0) == 0 || d.rfind("feb", 0) == 0 ||
            d.rfind("ff", 0) == 0)
            continue;
        return true;
    }
    return false;
}

NetworkState SystemNetworkProbe::Query() {
    NetworkState state;
    ifaddrs* list = nullptr;
    // On failure both answers stay false.
    if (getifaddrs(&list) != 0) return state;
    std::vector<std::string> up;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        if (a->ifa_flags & IFF_LOOPBACK)
            state.loopback = true;
        else if (!IsUp(a->ifa_name, up))
            up.emplace_back(a->ifa_name);
    }
    // The names in `up` are copies, so the list can be freed before they are used.
    freeifaddrs(list);
    if (!up.empty()) state.routed = HasRoute(ReadTable("/proc/net/route"), ReadTable("/proc/net/ipv6_route"), up);
    return state;
}

bool IsLoopbackUrl(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view rest = url.substr(scheme + 3);
    // The path, query and fragment go first, so an '@' or ':' in them cannot be mistaken for part
    // of the host.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // Drops user information and keeps what follows the last '@': "user@localhost:8080" leaves
    // "localhost:8080".
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string host;
    // An IPv6 address stands in brackets because its colons would otherwise look like the start of
    // a port.
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return false;
        host = std::string(rest.substr(1, close - 1));
    } else {
        host = std::string(rest.substr(0, rest.find(':')));
    }
    host = Lower(host);
    // A single trailing dot marks a fully qualified name, so "localhost." equals "localhost".
    if (!host.empty() && host.back() == '.') host.pop_back();
    if (host.empty()) return false;
    // ".localhost" is ten characters; requiring more means at least one character stands before
    // the dot.
    if (host == "localhost" || (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0)) return true;
    in_addr v4{};
    // In host byte order the top byte is the first number of the address, and 127 there covers the
    // whole loopback block.
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

}  // namespace Kestrel::Engine
