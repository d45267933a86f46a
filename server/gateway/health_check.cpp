#include "server/gateway/health_check.h"

#include <atomic>
#include <exception>
#include <string>

#include "engine/log.h"
#include "server/store/store.h"

namespace Kestrel::Server {
namespace {
// The last state reported, so that a poller asking every second during an outage logs it once.
std::atomic<bool> reportedDown{false};
}  // namespace

Reply HealthCheck::Answer(Store& store) {
    std::string why;
    try {
        // A point read of a key no item has: a prepared statement through the pool, so it proves
        // the connection, the schema and the database file (or server) alike, and costs little.
        store.GetItem("VersionData", {"", ""});
    } catch (const std::exception& e) {
        why = e.what();
        if (why.empty()) why = "unknown fault";
    } catch (...) {
        why = "unknown fault";
    }
    if (why.empty()) {
        if (reportedDown.exchange(false)) Engine::Log::Info("health: the storage answers again");
        return JsonReply(200, R"({"status":"ok"})");
    }
    if (!reportedDown.exchange(true)) Engine::Log::Error("health: the storage does not answer: " + Engine::Printable(why, 300));
    return JsonReply(503, R"({"status":"unavailable"})");
}

}  // namespace Kestrel::Server
