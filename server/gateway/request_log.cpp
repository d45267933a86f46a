/*
 * Builds and writes the access-log line. Write measures the elapsed time and passes it to Line,
 * which assembles the JSON with the help of MethodOf and RouteOf. Those two map whatever the
 * client sent onto fixed strings, which is why Line needs no JSON escaping.
 */
#include "server/gateway/request_log.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace Kestrel::Server {
namespace {

// Empty segments vanish: "/a//b/" gives "a" and "b". The views point into `path` and must not
// outlive it.
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The development social network's routes, in the shapes it answers (a graph version prefix
// such as /v17.0 taken off first, as the handler does).
std::string SocialRoute(std::vector<std::string_view> parts) {
    // "/social/v17.0/me" and "/social/me" both come out as "/social/me". Only the 'v' and the
    // digit after it are tested.
    if (!parts.empty() && parts[0].size() > 1 && parts[0][0] == 'v' && std::isdigit(static_cast<unsigned char>(parts[0][1])))
        parts.erase(parts.begin());
    auto is = [&](std::initializer_list<std::string_view> want) {
        if (parts.size() != want.size()) return false;
        size_t i = 0;
        for (std::string_view w : want)
            if (parts[i++] != w) return false;
        return true;
    };
    // The fixed routes must be tried before the {id} shapes, or "me" would match the one-segment
    // case and be logged as an id.
    for (auto route : {std::initializer_list<std::string_view>{"oauth", "access_token"}, {"debug_token"}, {"me"},
                       {"me", "permissions"}, {"me", "friends"}, {"me", "apprequests"}})
        if (is(route)) {
            std::string out = "/social";
            for (std::string_view part : route) (out += '/') += part;
            return out;
        }
    if (parts.size() == 2 && parts[1] == "picture") return "/social/{id}/picture";
    if (parts.size() == 1) return "/social/{id}";
    return "/social/*";
}

}  // namespace

std::string RequestLog::RouteOf(std::string_view path) {
    if (path == "/prod/dynamodb/" || path == "/prod/dynamodb") return "/prod/dynamodb/";
    if (path == "/prod/cognito/" || path == "/prod/cognito") return "/prod/cognito/";
    if (path == "/health") return "/health";
    std::vector<std::string_view> parts = Segments(path);
    if (!parts.empty() && parts[0] == "games" && path.starts_with("/games/"))
        return parts.size() == 4 && parts[2] == "episode" ? "/games/{title}/episode/{file}" : "/games/*";
    if (!parts.empty() && parts[0] == "social" && (path == "/social" || path.starts_with("/social/")))
        return SocialRoute({parts.begin() + 1, parts.end()});
    return "other";
}

// Returns the matching literal rather than the argument, so the view does not depend on the
// request's lifetime.
std::string_view RequestLog::MethodOf(std::string_view method) {
    for (std::string_view known : {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"})
        if (method == known) return known;
    return "OTHER";
}

std::string RequestLog::Line(const Request& request, int status, double seconds) {
    char ms[32];
    // Microsecond resolution: 0.00125 seconds prints as 1.250.
    std::snprintf(ms, sizeof ms, "%.3f", seconds * 1000.0);
    std::string line = R"({"event":"request","method":")";
    line += MethodOf(request.method);
    line += R"(","route":")";
    line += RouteOf(request.path);
    line += R"(","status":)";
    line += std::to_string(status);
    line += R"(,"ms":)";
    line += ms;
    line += '}';
    return line;
}

void RequestLog::Write(const Request& request, int status, Clock::time_point started) {
    // The clock is steady, so setting the system time does not distort the duration.
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::string line = Line(request, status, seconds);
    line += '\n';
    // One call, so that lines of requests served at once never interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace Kestrel::Server
