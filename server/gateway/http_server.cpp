#include "server/gateway/http_server.h"

#include <sys/resource.h>

// Boost.Asio 1.74's awaitable uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/log.h"
#include "server/gateway/gateway.h"
#include "server/gateway/request_log.h"
#include "server/gateway/worker_pool.h"

namespace Kestrel::Server {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using std::chrono::milliseconds;

constexpr size_t kHeaderLimit = 16 * 1024;
constexpr size_t kMaxTargetBytes = 8192;
// What an idle connection reads its next request into; a larger buffer left by a big request is
// given back once that request is answered.
constexpr size_t kFirstReadBytes = 1536;
constexpr size_t kKeepBufferBytes = 16 * 1024;
// A refused request's body up to this size is read away, so the connection can stay open; a
// connection closed after an answer is drained this much, this long, so that the client reads the
// answer instead of a reset.
constexpr size_t kDrainBytes = 64 * 1024;
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr auto kStopGrace = std::chrono::seconds(5);
constexpr auto kAcceptPause = milliseconds(50);
// Answers up to this size are written at once from one buffer; larger ones by Beast as they are.
constexpr size_t kDirectWriteBytes = 64 * 1024;

size_t DefaultWorkers() { return std::clamp<size_t>(2 * std::thread::hardware_concurrency(), 4, 64); }
size_t DefaultIoThreads() { return std::clamp<size_t>(std::thread::hardware_concurrency() / 3, 1, 6); }

size_t DefaultMaxConnections() {
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 100000;
    // Room for the database connections, the data files and the episode files being sent.
    size_t limit = static_cast<size_t>(rl.rlim_cur);
    return limit > 512 ? limit - 256 : limit / 2;
}

std::string AddressText(const tcp::endpoint& ep) {
    asio::ip::address a = ep.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    return a.to_string();
}

struct Connection {
    explicit Connection(tcp::socket s) : stream(std::move(s)) {
        // Writes are tried at once and return what the socket takes (see Send); the
        // asynchronous operations are not affected.
        beast::error_code ec;
        stream.socket().non_blocking(true, ec);
    }
    beast::tcp_stream stream;
    bool busy = false;     // between the first byte of a request and its answer
    bool closing = false;  // close once the current answer is written
};

// One I/O thread's context and the connections it serves (touched by that thread only).
struct IoContext {
    std::unordered_set<Connection*> connections;  // declared first: outlives the io_context
    asio::io_context ioc{1};
};

class ServerCore;

// A counted place among the open connections (and among its address's), given back when the
// connection's coroutine ends or is destroyed unstarted.
class Reservation {
public:
    Reservation(ServerCore* core, std::string address, bool perAddress)
        : core_(core), address_(std::move(address)), perAddress_(perAddress) {}
    Reservation(Reservation&& o) noexcept
        : core_(std::exchange(o.core_, nullptr)), address_(std::move(o.address_)), perAddress_(o.perAddress_) {}
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    Reservation& operator=(Reservation&&) = delete;
    ~Reservation();
    const std::string& address() const { return address_; }

private:
    ServerCore* core_;
    std::string address_;
    bool perAddress_;  // counted among its address's connections too
};

class ServerCore {
public:
    ServerCore(Gateway& gateway, HttpServerOptions options) : gateway_(gateway), options_(std::move(options)) {
        if (options_.threads == 0) options_.threads = DefaultWorkers();
        if (options_.ioThreads == 0) options_.ioThreads = DefaultIoThreads();
        if (options_.maxConnections == 0) options_.maxConnections = DefaultMaxConnections();
        for (size_t i = 0; i < options_.ioThreads; ++i) contexts_.push_back(std::make_unique<IoContext>());
        acceptor_.emplace(contexts_[0]->ioc);
    }

    ~ServerCore() {
        for (auto& c : contexts_) c->ioc.stop();
        if (workers_) workers_->Join();
        acceptor_.reset();
        // Destroys the coroutines still suspended, which close their sockets.
        contexts_.clear();
    }

    const HttpServerOptions& options() const { return options_; }
    Gateway& gateway() { return gateway_; }
    bool stopping() const { return stopping_; }
    bool running() const { return running_; }
    size_t open() const { return open_; }

    int Bind();
    bool Run();
    void Stop();

    // A new connection: served, refused with 429 when its address is over its allowance, or closed
    // at once when the process is out of room.
    void Take(tcp::socket socket, IoContext& ctx);
    IoContext& NextContext() { return *contexts_[next_++ % contexts_.size()]; }
    WorkerPool& workers() { return *workers_; }
    tcp::acceptor& acceptor() { return *acceptor_; }

    // The request handling proper, on a worker.
    Reply Handle(const Request& request) {
        const auto started = RequestLog::Clock::now();
        Reply reply;
        try {
            reply = gateway_.Serve(request);
        } catch (...) {
            Engine::Log::Error("request handler threw");
            reply = MessageReply(500, "Internal server error");
        }
        if (options_.accessLog) RequestLog::Write(request, reply.status, started);
        return reply;
    }

    void Release(const std::string& address) {
        --open_;
        if (address.empty()) return;
        std::lock_guard lock(addressMutex_);
        auto it = perAddress_.find(address);
        if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    }

private:
    bool ReserveAddress(const std::string& address) {
        if (options_.maxConnectionsPerAddress == 0) return true;
        std::lock_guard lock(addressMutex_);
        size_t& n = perAddress_[address];
        if (n >= options_.maxConnectionsPerAddress) {
            if (n == 0) perAddress_.erase(address);
            return false;
        }
        ++n;
        return true;
    }

    Gateway& gateway_;
    HttpServerOptions options_;
    std::vector<std::unique_ptr<IoContext>> contexts_;
    std::optional<tcp::acceptor> acceptor_;
    std::unique_ptr<WorkerPool> workers_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> open_{0};
    std::mutex addressMutex_;
    std::unordered_map<std::string, size_t> perAddress_;
    std::atomic<bool> stopping_{false}, running_{false};
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    bool stopRequested_ = false;
};

Reservation::~Reservation() {
    if (core_) core_->Release(perAddress_ ? address_ : std::string());
}

// Runs the request handling on the worker pool and resumes the connection's coroutine on its own
// I/O thread with the answer.
auto HandleOnWorkers(ServerCore* core, const Request* request) {
    return asio::async_initiate<decltype(use_awaitable), void(Reply)>(
        [](auto handler, ServerCore* core, const Request* request) {
            auto back = asio::get_associated_executor(handler);
            core->workers().Post([handler = std::move(handler), back, core, request]() mutable {
                Reply reply = core->Handle(*request);
                asio::post(back, [handler = std::move(handler), reply = std::move(reply)]() mutable {
                    handler(std::move(reply));
                });
            });
        },
        use_awaitable, core, request);
}

// After an answer that closes the connection: no more sending, and what the client still sends
// is read away for a moment, so that the close does not reset the answer away.
awaitable<void> Linger(Connection* conn) {
    beast::error_code ec;
    conn->stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    conn->stream.expires_after(kDrainTime);
    std::vector<char> sink(4096);
    size_t drained = 0;
    while (!ec && drained < kDrainBytes) {
        size_t n = co_await conn->stream.async_read_some(asio::buffer(sink), asio::redirect_error(use_awaitable, ec));
        drained += n;
    }
}

// The bytes Beast writes for `message`, in one piece.
template <class Message>
std::string Wire(Message& message) {
    http::serializer<false, typename Message::body_type, typename Message::fields_type> sr(message);
    std::string out;
    beast::error_code ec;
    do {
        sr.next(ec, [&](beast::error_code& e, const auto& buffers) {
            e = {};
            size_t n = 0;
            for (auto b : beast::buffers_range_ref(buffers)) {
                out.append(static_cast<const char*>(b.data()), b.size());
                n += b.size();
            }
            sr.consume(n);
        });
    } while (!ec && !sr.is_done());
    return out;
}

// Sends `message`: a small answer is written at once, as far as the socket takes it, and only
// what remains waits for the socket (under the write deadline); a large one is written by Beast.
// Either way the bytes on the wire are Beast's.
template <class Message>
awaitable<void> Send(Connection* conn, Message& message, int timeoutMs, beast::error_code& ec) {
    if (message.payload_size().value_or(SIZE_MAX) > kDirectWriteBytes) {
        conn->stream.expires_after(milliseconds(timeoutMs));
        co_await http::async_write(conn->stream, message, asio::redirect_error(use_awaitable, ec));
        co_return;
    }
    std::string wire = Wire(message);
    size_t sent = conn->stream.socket().write_some(asio::buffer(wire), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
        ec = {};
        sent = 0;
    }
    if (ec || sent == wire.size()) co_return;
    conn->stream.expires_after(milliseconds(timeoutMs));
    co_await asio::async_write(conn->stream, asio::buffer(wire.data() + sent, wire.size() - sent),
                               asio::redirect_error(use_awaitable, ec));
}

// Writes the answer; returns whether the connection stays open for the next request.
awaitable<bool> WriteReply(Connection* conn, Reply reply, unsigned version, bool head, bool keep, int timeoutMs) {
    beast::error_code ec;
    auto status = static_cast<http::status>(reply.status);
    if (head) {
        // The headers of the answer a GET would have, without its body.
        http::response<http::empty_body> res(status, version);
        res.set(http::field::content_type, reply.contentType);
        for (const auto& [k, v] : reply.headers) res.set(k, v);
        res.content_length(reply.body.size());
        res.keep_alive(keep);
        co_await Send(conn, res, timeoutMs, ec);
    } else {
        http::response<http::string_body> res(status, version);
        res.set(http::field::content_type, reply.contentType);
        for (const auto& [k, v] : reply.headers) res.set(k, v);
        res.body() = std::move(reply.body);
        res.keep_alive(keep);
        res.prepare_payload();
        co_await Send(conn, res, timeoutMs, ec);
    }
    if (ec) co_return false;
    if (!keep) co_await Linger(conn);
    co_return keep;
}

Request ToRequest(const http::request_parser<http::string_body>& parser, const std::string& address) {
    const auto& h = parser.get();
    Request r;
    r.method = std::string(h.method_string());
    std::string_view target(h.target().data(), h.target().size());
    size_t query = target.find('?');
    r.path = DecodePath(target.substr(0, query));
    if (query != std::string_view::npos) r.params = ParseQuery(target.substr(query + 1));
    for (const auto& f : h)
        r.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    r.remoteAddr = address;
    return r;
}

bool IsFormBody(const Request& r) {
    std::string type = r.Header("Content-Type");
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

// A header the parser refused for its size: a request line too long for any route is 414.
bool RequestLineTooLong(const beast::flat_buffer& buffer) {
    std::string_view data(static_cast<const char*>(buffer.data().data()), buffer.size());
    size_t end = data.find("\r\n");
    return (end == std::string_view::npos ? data.size() : end) > kMaxTargetBytes;
}

// What Beast's reads do with the bytes already in `buffer`, without an operation of their own
// (which would cost a trip through the I/O thread's queue even with nothing to wait for): true
// when `done` holds after them, or the parser failed (`ec`); false when more bytes are needed,
// which the Beast read then gets, going on from here exactly as if it had parsed these itself.
template <class Parser, class Done>
bool ParseBuffered(beast::flat_buffer& buffer, Parser& parser, Done done, beast::error_code& ec) {
    while (!done(parser)) {
        if (buffer.size() == 0) return false;
        size_t used = parser.put(buffer.data(), ec);
        buffer.consume(used);
        if (ec == http::error::need_more) {
            ec = {};
            return false;
        }
        if (ec) return true;
    }
    return true;
}

// Reads, handles and answers one request whose first bytes are in `buffer`; returns whether the
// connection stays open.
awaitable<bool> ServeRequest(ServerCore* core, Connection* conn, beast::flat_buffer* buffer, std::string address,
                             size_t served) {
    const HttpServerOptions& o = core->options();
    auto& stream = conn->stream;
    // One deadline for the whole request, header and body: a client that trickles it byte by
    // byte gets no more time than one that sends it at once.
    stream.expires_after(milliseconds(o.requestTimeoutMs));
    http::request_parser<http::string_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(o.maxBodyBytes);
    beast::error_code ec;
    // Every answer gets its line in the access log, the ones refused before any route too.
    const auto started = RequestLog::Clock::now();
    auto refuse = [&](int status, const char* text, unsigned httpVersion, bool head) {
        if (o.accessLog) {
            Request seen;
            seen.remoteAddr = address;
            // The request line is kept from the moment it is read, even when a header after it is refused.
            if (!parser.get().method_string().empty()) {
                seen.method = std::string(parser.get().method_string());
                const std::string_view target(parser.get().target().data(), parser.get().target().size());
                seen.path = DecodePath(target.substr(0, std::min(target.find('?'), kMaxTargetBytes)));
            } else {
                seen.method.clear();
            }
            RequestLog::Write(seen, status, started);
        }
        return WriteReply(conn, MessageReply(status, text), httpVersion, head, false, o.writeTimeoutMs);
    };
    parser.eager(false);  // as async_read_header: the header first, the body after the rate limit
    if (!ParseBuffered(*buffer, parser, [](const auto& p) { return p.is_header_done(); }, ec))
        co_await http::async_read_header(stream, *buffer, parser, asio::redirect_error(use_awaitable, ec));
    if (ec) {
        if (ec == http::error::body_limit)  // told by the Content-Length
            co_return co_await refuse(413, "Request Too Long", 11, false);
        if (ec == http::error::header_limit) {
            bool uri = RequestLineTooLong(*buffer);
            co_return co_await refuse(uri ? 414 : 400, uri ? "Request-URI Too Long" : "Bad Request", 11, false);
        }
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec == asio::error::eof)
            co_return false;
        co_return co_await refuse(400, "Bad Request", 11, false);
    }
    unsigned version = parser.get().version();
    if (parser.get().target().size() > kMaxTargetBytes) co_return co_await refuse(414, "Request-URI Too Long", version, false);
    Request request = ToRequest(parser, address);
    bool head = request.method == "HEAD";
    bool keep = parser.get().keep_alive() && served + 1 < o.keepAliveMaxRequests && !core->stopping();
    auto length = parser.content_length();

    // The rate limit comes before the body is read and before any work is queued.
    if (auto refusal = core->gateway().Admit(request)) {
        if (o.accessLog) RequestLog::Write(request, refusal->status, RequestLog::Clock::now());
        bool bodyLeft = !parser.is_done();
        if (bodyLeft && length && *length <= kDrainBytes) {
            co_await http::async_read(stream, *buffer, parser, asio::redirect_error(use_awaitable, ec));
            bodyLeft = static_cast<bool>(ec);
        }
        co_return co_await WriteReply(conn, std::move(*refusal), version, head, keep && !bodyLeft, o.writeTimeoutMs);
    }
    if (length && *length > o.maxBodyBytes) co_return co_await refuse(413, "Request Too Long", version, head);
    if (!parser.is_done()) {
        bool expectContinue = beast::iequals(parser.get()[http::field::expect], "100-continue");
        bool read = false;
        if (!expectContinue) {
            parser.eager(true);  // as async_read
            read = ParseBuffered(*buffer, parser, [](const auto& p) { return p.is_done(); }, ec);
        }
        if (!read) {
            if (expectContinue) {
                http::response<http::empty_body> go(http::status::continue_, version);
                co_await http::async_write(stream, go, asio::redirect_error(use_awaitable, ec));
                if (ec) co_return false;
                stream.expires_after(milliseconds(o.requestTimeoutMs));
            }
            co_await http::async_read(stream, *buffer, parser, asio::redirect_error(use_awaitable, ec));
        }
        if (ec == http::error::body_limit) co_return co_await refuse(413, "Request Too Long", version, head);
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset || ec == asio::error::eof)
            co_return false;
        if (ec) co_return co_await refuse(400, "Bad Request", version, false);
    }
    request.body = std::move(parser.get().body());
    if (IsFormBody(request)) {
        auto form = ParseQuery(request.body);
        request.params.insert(request.params.end(), form.begin(), form.end());
    }
    Reply reply = co_await HandleOnWorkers(core, &request);
    keep = keep && !conn->closing && !core->stopping();
    co_return co_await WriteReply(conn, std::move(reply), version, head, keep, o.writeTimeoutMs);
}

// A connection's life: wait (cheaply) for a request, serve it, and again, until the client goes,
// idles too long, or the server stops.
awaitable<void> Session(ServerCore* core, IoContext* ctx, tcp::socket socket, Reservation reservation) {
    Connection conn(std::move(socket));
    ctx->connections.insert(&conn);
    struct Unregister {
        IoContext* ctx;
        Connection* conn;
        ~Unregister() { ctx->connections.erase(conn); }
    } unregister{ctx, &conn};
    const HttpServerOptions& o = core->options();
    beast::flat_buffer buffer;
    beast::error_code ec;
    for (size_t served = 0; !conn.closing && !core->stopping(); ++served) {
        if (buffer.size() == 0) {
            conn.stream.expires_after(milliseconds(o.idleTimeoutMs));
            size_t n = co_await conn.stream.async_read_some(buffer.prepare(kFirstReadBytes),
                                                            asio::redirect_error(use_awaitable, ec));
            if (ec) break;
            buffer.commit(n);
        }
        conn.busy = true;
        bool keep = co_await ServeRequest(core, &conn, &buffer, reservation.address(), served);
        conn.busy = false;
        if (!keep) break;
        if (buffer.size() == 0 && buffer.capacity() > kKeepBufferBytes) buffer.shrink_to_fit();
    }
    conn.stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    conn.stream.close();
}

// A connection from an address over its allowance: the rate-limit answer, and closed.
awaitable<void> Refuse(tcp::socket socket, Reservation reservation, int timeoutMs, bool accessLog, std::string address) {
    (void)reservation;  // held for the length of the refusal: its descriptor counts among the open
    if (accessLog) {
        Request seen;
        seen.method.clear();  // nothing of the request is read
        seen.remoteAddr = std::move(address);
        RequestLog::Write(seen, 429, RequestLog::Clock::now());
    }
    Connection conn(std::move(socket));
    co_await WriteReply(&conn, MessageReply(429, "Too Many Requests"), 11, false, false, timeoutMs);
    beast::error_code ec;
    conn.stream.socket().close(ec);
}

awaitable<void> AcceptLoop(ServerCore* core) {
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer pause(executor);
    for (;;) {
        IoContext& target = core->NextContext();
        tcp::socket socket(target.ioc);
        beast::error_code ec;
        co_await core->acceptor().async_accept(socket, asio::redirect_error(use_awaitable, ec));
        if (core->stopping() || ec == asio::error::operation_aborted) co_return;
        if (ec) {
            // Out of descriptors, or a connection that died while queued: breathe, then go on.
            pause.expires_after(kAcceptPause);
            co_await pause.async_wait(asio::redirect_error(use_awaitable, ec));
            continue;
        }
        core->Take(std::move(socket), target);
    }
}

void ServerCore::Take(tcp::socket socket, IoContext& ctx) {
    beast::error_code ec;
    tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec) return;
    // Without it every small answer waits for the peer's delayed ACK (~40 ms).
    socket.set_option(tcp::no_delay(true), ec);
    if (open_ >= options_.maxConnections) return;  // closed at once: the descriptors are for those served
    ++open_;
    std::string address = AddressText(peer);
    if (!gateway_.AdmitsConnection(address) || !ReserveAddress(address)) {
        asio::co_spawn(ctx.ioc, Refuse(std::move(socket), Reservation(this, address, false), options_.writeTimeoutMs, options_.accessLog, address), asio::detached);
        return;
    }
    bool counted = options_.maxConnectionsPerAddress != 0;
    asio::co_spawn(ctx.ioc, Session(this, &ctx, std::move(socket), Reservation(this, address, counted)), asio::detached);
}

int ServerCore::Bind() {
    beast::error_code ec;
    asio::ip::address address = asio::ip::make_address(options_.host, ec);
    if (ec) {
        tcp::resolver resolver(contexts_[0]->ioc);
        auto found = resolver.resolve(options_.host, "", ec);
        if (ec || found.empty()) return -1;
        address = found.begin()->endpoint().address();
    }
    tcp::endpoint ep(address, static_cast<unsigned short>(options_.port));
    auto& a = *acceptor_;
    a.open(ep.protocol(), ec);
    if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(ep, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        a.close(ec);
        return -1;
    }
    return a.local_endpoint(ec).port();
}

bool ServerCore::Run() {
    if (!acceptor_->is_open()) return false;
    workers_ = std::make_unique<WorkerPool>(options_.threads);
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (auto& c : contexts_) guards.push_back(asio::make_work_guard(c->ioc));
    asio::co_spawn(contexts_[0]->ioc, AcceptLoop(this), asio::detached);
    std::vector<std::thread> threads;
    for (auto& c : contexts_) threads.emplace_back([ctx = c.get()] { ctx->ioc.run(); });
    running_ = true;
    {
        std::unique_lock lock(stopMutex_);
        stopCv_.wait(lock, [&] { return stopRequested_; });
    }
    // Requests under way get a moment to be answered; idle connections were closed by Stop.
    auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (open_ > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
    for (auto& c : contexts_) c->ioc.stop();
    for (auto& t : threads) t.join();
    workers_->Join();
    running_ = false;
    return true;
}

void ServerCore::Stop() {
    if (!stopping_.exchange(true)) {
        asio::post(contexts_[0]->ioc, [this] {
            beast::error_code ec;
            acceptor_->close(ec);
        });
        for (auto& c : contexts_)
            asio::post(c->ioc, [ctx = c.get()] {
                for (Connection* conn : ctx->connections) {
                    conn->closing = true;
                    if (!conn->busy) conn->stream.cancel();
                }
            });
    }
    std::lock_guard lock(stopMutex_);
    stopRequested_ = true;
    stopCv_.notify_all();
}

}  // namespace

struct HttpServer::Impl {
    ServerCore core;
    Impl(Gateway& g, HttpServerOptions o) : core(g, std::move(o)) {}
};

HttpServer::HttpServer(Gateway& gateway, HttpServerOptions options)
    : impl_(std::make_unique<Impl>(gateway, std::move(options))) {}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind() {
    port_ = impl_->core.Bind();
    return port_;
}

bool HttpServer::Run() { return impl_->core.Run(); }

void HttpServer::Stop() {
    if (impl_) impl_->core.Stop();
}

bool HttpServer::running() const { return impl_->core.running(); }

size_t HttpServer::openConnections() const { return impl_->core.open(); }

}  // namespace Kestrel::Server
