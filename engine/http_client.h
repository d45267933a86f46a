#pragma once
// HTTP client over libcurl's multi interface. Requests never block: the world polls transfers
// once per frame and completions are delivered on the main thread, through a callback or by
// polling the returned operation from a routine.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/routine.h"

namespace Kestrel::Engine {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    float timeoutSeconds = 10;
    float connectTimeoutSeconds = 5;
    size_t maxResponseBytes = 32u << 20;
    // TLS: a CA bundle to trust instead of the system's, and host:port:address overrides.
    std::string caFile;
    std::vector<std::string> resolve;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool isNetworkError = false;  // no answer: refused, unreachable, time-out, TLS failure, too large
    bool isHttpError = false;     // an answer with status 400 or more
    bool timedOut = false;
    std::string error;            // what went wrong, "" on success
    bool ok() const { return !isNetworkError && !isHttpError; }
};

class HttpOperation : public std::enable_shared_from_this<HttpOperation> {
public:
    bool done = false;
    HttpResponse response;
    // Awaitable: resumes once the transfer has ended.
    WaitUntil Wait() const;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    static HttpClient& main();
    // Ends all transfers and frees the client (no callbacks run).
    static void Shutdown();
    // Polls the main client if it exists; the world calls this once per frame.
    static void PollMain();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<HttpOperation> Send(HttpRequest request, Callback callback = {});
    // One non-blocking step of every transfer; completed ones call back.
    void Poll();
    size_t Pending() const;
    // Cancels everything in flight without calling back.
    void CancelAll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Kestrel::Engine
