#pragma once
// Command line of `plumtide-server` (serving; `admin` has its own).
#include <cstdint>
#include <string>
#include <vector>

#include "server/gateway/gateway.h"
#include "server/gateway/http_server.h"
#include "server/store/store.h"

namespace Kestrel::Server {

// Turns of the friends' tournament that the server starts by itself.
struct TournamentSchedule {
    int64_t periodMs = 0;  // 0: the operator sets the turns
    std::string title = "plumtide";
    std::string platform = "LinuxPlayer";
    int time = -1;  // seconds of play of a new turn; negative: the last turn's
};

struct ServeOptions {
    StoreOptions store;
    HttpServerOptions http;
    GatewayConfig gateway;
    std::string portFile;
    std::string seedFile;
    std::string socialUrl;  // check tokens against this graph endpoint
    TournamentSchedule tournament;
};

// Reads the arguments after the program name (and after "serve", if given) and the environment
// (PLUMTIDE_API_KEY, PLUMTIDE_POSTGRES_URL, PLUMTIDE_IDENTITY_POOL_ID, PLUMTIDE_SOCIAL_APP_SECRET).
// Returns false with `error` set for a bad command line.
bool ParseServeOptions(const std::vector<std::string>& args, ServeOptions& out, std::string& error);

extern const char* const kServeUsage;

}  // namespace Kestrel::Server
