#pragma once
// The access log: one JSON line per request on standard error (the journal's when the server runs
// as a service). A line names the route a request took, never its path as sent, so ids, file
// names and tokens in paths stay out of the log, and it never carries a body, a header or a
// parameter: {"event":"request","method":"POST","route":"/prod/dynamodb/","status":200,"ms":1.25}
#include <chrono>
#include <string>
#include <string_view>

#include "server/gateway/request.h"

namespace Kestrel::Server {

class RequestLog {
public:
    using Clock = std::chrono::steady_clock;

    // The route template of a path: "/prod/dynamodb/", "/games/{title}/episode/{file}",
    // "/social/{id}/picture" ...; "other" for a path no route serves.
    static std::string RouteOf(std::string_view path);
    // The method when it is a common one, else "OTHER" (a client may send any token).
    static std::string_view MethodOf(std::string_view method);
    // The line for a request answered with `status` after `seconds` (no newline).
    static std::string Line(const Request& request, int status, double seconds);
    // Writes the line of a request whose serving began at `started`, in one write.
    static void Write(const Request& request, int status, Clock::time_point started);
};

}  // namespace Kestrel::Server
