#pragma once
// The HTTP side of plumtide-server: Boost.Beast on Boost.Asio, one coroutine per connection on a
// few I/O threads, and the request handling (which blocks on the database) on a worker pool. An
// idle keep-alive connection costs a suspended coroutine and a small buffer, not a thread, so one
// process holds thousands of them; a client that trickles its request is cut off at a deadline
// for the whole request, not per read.
#include <cstddef>
#include <memory>
#include <string>

namespace Kestrel::Server {

class Gateway;

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    // Workers that run the request handling; its storage calls block them, so size it for the
    // database (the program gives the store's connections; 0 here picks twice the cores, 4 to 64).
    size_t threads = 0;
    size_t ioThreads = 0;  // threads that move the bytes (0 picks a third of the cores, 1 to 6)
    size_t maxBodyBytes = 1u << 20;
    // A whole request (header and body) must arrive within this time of its first byte.
    int requestTimeoutMs = 10'000;
    int writeTimeoutMs = 10'000;
    int idleTimeoutMs = 60'000;  // an idle keep-alive connection is closed after this
    size_t keepAliveMaxRequests = 100000;
    // Open connections allowed to one client address (0: no cap). Behind a load balancer that
    // connects from its own address, turn it off and let the balancer cap its clients.
    size_t maxConnectionsPerAddress = 256;
    // All open connections (0: from the open-file limit, leaving room for the database).
    size_t maxConnections = 0;
    bool accessLog = false;  // one JSON line per request on stderr (see request_log.h)
};

class HttpServer {
public:
    HttpServer(Gateway& gateway, HttpServerOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the listening socket; returns the port, or -1 when it cannot.
    int Bind();
    // Serves until Stop; returns false when the server could not run.
    bool Run();
    // May be called from any thread (and from a signal-watching thread). Stops accepting, closes
    // idle connections, lets the requests under way finish (a few seconds at most) and makes Run
    // return.
    void Stop();
    bool running() const;
    int port() const { return port_; }
    // Connections open right now (tests and benchmarks).
    size_t openConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = -1;
};

}  // namespace Kestrel::Server
