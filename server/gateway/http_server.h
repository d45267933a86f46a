#pragma once
// The HTTP side of plumtide-server: cpp-httplib configured for many small keep-alive POSTs, every
// request handed to the Gateway.
#include <memory>
#include <string>

namespace Kestrel::Server {

class Gateway;

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    // Each open keep-alive connection holds a worker, so this must exceed the expected number of
    // concurrent connections.
    size_t threads = 256;
    size_t maxBodyBytes = 1u << 20;
    int readTimeoutSeconds = 10;
    int writeTimeoutSeconds = 10;
    int keepAliveSeconds = 5;  // an idle connection holds a worker this long
    size_t keepAliveMaxRequests = 100000;
    bool accessLog = false;  // one line per request: method, path (never the query), status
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
    // May be called from any thread (and from a signal-watching thread).
    void Stop();
    bool running() const;
    int port() const { return port_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = -1;
};

}  // namespace Kestrel::Server
