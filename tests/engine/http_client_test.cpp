/*
 * Runs the engine's HTTP client against a real server on the loopback interface and checks how
 * each outcome is reported: success, an HTTP error status, a refused connection, a timeout, an
 * oversize body and forced offline. A test builds a request and passes it to Fetch, which sends it
 * and polls the client until the callback delivers a response. Connection results also feed the
 * reachability state in Application, which is static and outlives a test, so the tests that cause
 * network failures put it back before they end.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/application.h"
#include "engine/http_client.h"

using namespace Kestrel::Engine;

namespace {
class LocalServer {
public:
    // Handlers are registered before the listening thread starts. Binding happens here rather than
    // on that thread, so port_ is already set when Url is first called, and the wait at the end
    // keeps a test from connecting before the server runs.
    LocalServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Api-Key") + "|" + req.body, "text/plain");
        });
        server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"message\":\"boom\"}", "application/json");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100000, 'z'), "text/plain");
        });
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            // Up to 300 steps of 10 ms make about 3 seconds, well past the client's timeout of
            // 0.3. Looking at stopping_ in each step lets the handler end early.
            for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // Set before stop so that a handler still sleeping in /hang returns within about one step
        // and does not hold up the shutdown.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    // Atomic because the test's thread writes it while a handler on a server thread reads it.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

HttpResponse Fetch(HttpClient& client, HttpRequest req) {
    HttpResponse got;
    bool done = false;
    client.Send(std::move(req), [&](const HttpResponse& r) {
        got = r;
        done = true;
    });
    // The limit of 10 seconds turns a callback that never comes into a failed check instead of an
    // endless loop. In that case the default response is returned.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done);
    return got;
}

HttpRequest Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

// Binding with the port left at 0 makes the kernel choose a free one, and getsockname reads back
// which. Once the socket is closed nothing listens there, so a connection is refused.
int UnusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}
}  // namespace

TEST(Http, SuccessPostAndHttpError) {
    LocalServer server;
    HttpClient client;
    HttpResponse ok = Fetch(client, Get(server.Url("/ok")));
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "hello");

    HttpRequest post = Get(server.Url("/echo"));
    post.method = "POST";
    post.headers = {{"X-Api-Key", "k1"}};
    post.body = "{\"a\":1}";
    // The handler joins the header and the body with a bar, so one comparison shows that both
    // arrived.
    EXPECT_EQ(Fetch(client, post).body, "k1|{\"a\":1}");

    HttpResponse fail = Fetch(client, Get(server.Url("/fail")));
    EXPECT_TRUE(fail.isHttpError);
    EXPECT_FALSE(fail.isNetworkError);
    EXPECT_EQ(fail.status, 500);
    EXPECT_EQ(fail.body, "{\"message\":\"boom\"}");
    // A status of 500 is still an answer from a server, so it must not mark the network down.
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST(Http, RefusedConnectionIsANetworkErrorAndMarksTheNetworkDown) {
    HttpClient client;
    HttpResponse r = Fetch(client, Get("http://127.0.0.1:" + std::to_string(UnusedPort()) + "/"));
    EXPECT_TRUE(r.isNetworkError);
    EXPECT_FALSE(r.timedOut);
    EXPECT_NE(r.error, "");
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    // After the retry period the network counts as up again, so a later request can probe it.
    double saved = Application::reachabilityRetrySeconds;
    // A period of zero is over at once, which spares the test a real wait.
    Application::reachabilityRetrySeconds = 0;
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    Application::reachabilityRetrySeconds = saved;
    Application::ReportConnectionResult(true);
}

TEST(Http, HangingServerTimesOutAndOversizeBodiesAreCut) {
    LocalServer server;
    HttpClient client;
    HttpRequest hang = Get(server.Url("/hang"));
    hang.timeoutSeconds = 0.3f;
    HttpResponse r = Fetch(client, hang);
    EXPECT_TRUE(r.isNetworkError);
    EXPECT_TRUE(r.timedOut);
    HttpRequest bigReq = Get(server.Url("/big"));
    // The server sends 100000 bytes against this limit of 1000. The result is a network error with
    // an empty body, not the first 1000 bytes.
    bigReq.maxResponseBytes = 1000;
    HttpResponse big = Fetch(client, bigReq);
    EXPECT_TRUE(big.isNetworkError);
    EXPECT_TRUE(big.body.empty());
    EXPECT_NE(big.error.find("larger"), std::string::npos);
    Application::ReportConnectionResult(true);
}

TEST(Http, ForcedOfflineFailsWithoutConnecting) {
    HttpClient client;
    Application::ForceOffline(true);
    HttpResponse r = Fetch(client, Get("http://127.0.0.1:1/"));
    Application::ForceOffline(false);
    EXPECT_TRUE(r.isNetworkError);
    // The exact text tells this failure from a refused connection, which would also be a network
    // error.
    EXPECT_EQ(r.error, "offline");
}
