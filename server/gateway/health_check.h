#pragma once
// GET /health: the server is ready when its storage answers. A balancer or the embedded game's
// start-up asks it; a process whose database is gone must drop out of rotation rather than
// answer every player's request with a fault.
#include "server/gateway/api_error.h"

namespace Kestrel::Server {

class Store;

class HealthCheck {
public:
    // 200 {"status":"ok"} after one read of the storage succeeded, else 503
    // {"status":"unavailable"}. The reason goes to the log (once each time the state changes),
    // never into the answer.
    static Reply Answer(Store& store);
};

}  // namespace Kestrel::Server
