/*
 * Runs a closed-loop HTTP load against a port on the loopback address and sums up its latencies.
 * RunLoad deals the connections out to threads, each thread drives its share through an epoll set
 * of its own in Drive, and the latencies are merged and sorted once the threads have joined. A
 * connection has one request in flight at a time: start builds and sends it, push finishes a
 * partial send, and a complete answer leads to the next start. The threads meet in Shared, where
 * the counters are atomic and the error text and CPU sum are guarded by the mutex.
 */
#include "load_generator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace bench_server {
namespace {
using Clock = std::chrono::steady_clock;

// The socket stays in blocking mode, so connecting waits; later sends and receives pass
// MSG_DONTWAIT on each call instead. The caller owns the descriptor, and -1 means nothing was left
// open.
int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Without TCP_NODELAY the kernel may hold back a small piece of a request until earlier data
    // is acknowledged, and that wait would be measured as latency.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Both texts need `n` readable bytes. The casts matter because tolower is undefined for negative
// char values.
bool SameNoCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// One whole answer at the front of `buf`: its length and status, or 0 while incomplete.
size_t CompleteAnswer(const std::string& buf, int& status, size_t& bodyStart, size_t& bodyLength) {
    size_t headerEnd = buf.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return 0;
    // The status follows "HTTP/1.1 ", which is nine characters long; atoi stops at the blank after
    // the digits.
    status = std::atoi(buf.c_str() + 9);
    bodyLength = 0;
    // The leading line break makes a match start at the beginning of a header line, not inside a
    // longer header name.
    static constexpr char kLength[] = "\r\ncontent-length:";
    constexpr size_t n = sizeof kLength - 1;
    // The bound keeps the search out of the body. An answer without this header counts as having
    // an empty body.
    for (size_t i = 0; i + n <= headerEnd + 2; ++i)
        if (buf[i] == '\r' && SameNoCase(buf.data() + i, kLength, n)) {
            bodyLength = std::strtoul(buf.c_str() + i + n, nullptr, 10);
            break;
        }
    bodyStart = headerEnd + 4;
    // With the blank line found at 80 and a length of 20, the body starts at 84 and the answer is
    // 104 bytes long: 103 buffered bytes give 0, 150 give 104.
    size_t total = bodyStart + bodyLength;
    return buf.size() >= total ? total : 0;
}

// One connection and its request in flight; `fd` is -1 while it is closed. Epoll events carry a
// pointer to this object, so the vector holding it must not grow while Drive runs.
struct Conn {
    int index = 0;
    int fd = -1;
    // Goes up with every request started, failed ones included, so a reopened connection continues
    // with the next number.
    uint64_t seq = 0;
    std::string out;
    size_t sent = 0;
    std::string in;
    Clock::time_point t0;
    Clock::time_point retryAt;  // when a lost connection is opened again
};

// RUSAGE_THREAD covers the calling thread alone, so both readings of a difference must be taken on
// the thread being measured.
double ThreadCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

struct Shared {
    int port;
    Clock::time_point measureFrom, stopAt;
    // Borrowed from RunLoad's caller and called from several threads at once, so the function must
    // bear concurrent calls.
    const RequestMaker* make;
    // `all` counts complete answers of any status, warm-up included; `errors` counts failures
    // within the measured window.
    std::atomic<uint64_t> errors{0}, all{0};
    std::mutex mutex;  // firstError and cpu
    std::string firstError;
    double cpu = 0;
};

// Drives `conns` until the end of the run; their latencies go to `lat`.
void Drive(Shared& sh, std::vector<Conn>& conns, std::vector<float>& lat) {
    int ep = ::epoll_create1(0);
    double cpu0 = ThreadCpuSeconds();
    // The first failure's text is kept even from the warm-up, so firstError can be set while the
    // error count is 0.
    auto fail = [&](Conn& c, int status, const std::string& body, bool measured) {
        if (measured) ++sh.errors;
        std::lock_guard lock(sh.mutex);
        if (sh.firstError.empty()) sh.firstError = "status " + std::to_string(status) + ": " + body.substr(0, 200);
        (void)c;
    };
    // Clearing the input keeps half an answer from being joined to the next connection's first
    // one. The main loop sees `fd` at -1 and reopens it after 10 ms.
    auto drop = [&](Conn& c) {
        if (c.fd >= 0) {
            ::epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
            ::close(c.fd);
        }
        c.fd = -1;
        c.in.clear();
        c.retryAt = Clock::now() + std::chrono::milliseconds(10);
    };
    // Sends what is left of the current request; false when the connection broke.
    auto push = [&](Conn& c) {
        while (c.sent < c.out.size()) {
            ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                c.sent += static_cast<size_t>(n);
                continue;
            }
            // The socket buffer is full, so the rest waits for EPOLLOUT, where the main loop calls
            // push again. `sent` remembers how far it got.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLOUT;
                ev.data.ptr = &c;
                ::epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &ev);
                return true;
            }
            return false;
        }
        return true;
    };
    auto start = [&](Conn& c) {
        // The request is built before the clock starts, so the cost of making it stays out of the
        // latency.
        c.out = (*sh.make)(c.index, c.seq++);
        c.sent = 0;
        c.t0 = Clock::now();
        if (!push(c)) {
            fail(c, 0, "", c.t0 >= sh.measureFrom);
            drop(c);
        }
    };
    auto open = [&](Conn& c) {
        c.fd = Connect(sh.port);
        if (c.fd < 0) {
            c.retryAt = Clock::now() + std::chrono::milliseconds(10);
            return;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = &c;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &ev);
        start(c);
    };
    for (auto& c : conns) open(c);

    // The extra slot keeps the array non-empty for a thread without connections, since epoll_wait
    // rejects a maximum of 0.
    std::vector<epoll_event> events(conns.size() + 1);
    char chunk[65536];
    for (;;) {
        auto now = Clock::now();
        if (now >= sh.stopAt) break;
        bool retrying = false;
        for (auto& c : conns)
            if (c.fd < 0) {
                if (now >= c.retryAt) open(c);
                retrying = true;
            }
        // The cast cuts off fractions, so with 0.4 ms left the timeout would be 0 and the loop
        // would spin; adding 1 makes it wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(sh.stopAt - now).count() + 1;
        int timeout = static_cast<int>(retrying ? std::min<int64_t>(left, 10) : left);
        int n = ::epoll_wait(ep, events.data(), static_cast<int>(events.size()), timeout);
        for (int i = 0; i < n; ++i) {
            Conn& c = *static_cast<Conn*>(events[static_cast<size_t>(i)].data.ptr);
            if (c.fd < 0) continue;
            if (events[static_cast<size_t>(i)].events & EPOLLOUT) {
                // Write interest is switched off before pushing, because a writable socket would
                // otherwise wake the loop again and again. push switches it back on if the buffer
                // fills up.
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.ptr = &c;
                ::epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &ev);
                if (!push(c)) {
                    fail(c, 0, "", c.t0 >= sh.measureFrom);
                    drop(c);
                    continue;
                }
            }
            if (!(events[static_cast<size_t>(i)].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) continue;
            bool broken = false;
            for (;;) {
                ssize_t r = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (r > 0) {
                    c.in.append(chunk, static_cast<size_t>(r));
                    // A short read means the socket is drained for now; a full chunk may have more
                    // behind it. Anything missed is reported again, as the epoll set is
                    // level-triggered.
                    if (static_cast<size_t>(r) < sizeof chunk) break;
                    continue;
                }
                if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                broken = true;
                break;
            }
            int status = 0;
            size_t bodyStart = 0, bodyLength = 0;
            // Parsing comes before the check of `broken`, so an answer followed at once by a close
            // still counts.
            size_t total = CompleteAnswer(c.in, status, bodyStart, bodyLength);
            if (total == 0) {
                if (broken) {
                    fail(c, 0, "", c.t0 >= sh.measureFrom);
                    drop(c);
                }
                continue;
            }
            auto t1 = Clock::now();
            // A request begun in the warm-up or answered after the end is left out of the
            // latencies and the error count.
            bool measured = c.t0 >= sh.measureFrom && t1 <= sh.stopAt;
            ++sh.all;
            if (status != 200)
                fail(c, status, c.in.substr(bodyStart, bodyLength), measured);
            else if (measured)
                lat.push_back(std::chrono::duration<float, std::milli>(t1 - c.t0).count());
            c.in.erase(0, total);
            if (broken) {
                drop(c);
                continue;
            }
            if (t1 < sh.stopAt) start(c);
        }
    }
    // Requests still in flight at the end are given up without counting as errors.
    for (auto& c : conns)
        if (c.fd >= 0) ::close(c.fd);
    ::close(ep);
    double cpu = ThreadCpuSeconds() - cpu0;
    std::lock_guard lock(sh.mutex);
    sh.cpu += cpu;
}
}  // namespace

// Each line in `extraHeaders` must bring its own "\r\n"; an empty text adds none.
std::string HttpPost(const std::string& path, const std::string& extraHeaders, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

LoadResult RunLoad(int port, int connections, double warmupSeconds, double seconds, const RequestMaker& make,
                   const LoadOptions& options) {
    Shared sh;
    sh.port = port;
    sh.make = &make;
    auto begin = Clock::now();
    sh.measureFrom = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warmupSeconds));
    sh.stopAt = sh.measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

    int threads = options.threads > 0 ? options.threads
                                      : (options.cpus.empty() ? 4 : static_cast<int>(options.cpus.size()));
    // Two listed cores and 64 connections give 2 threads with 32 connections each; one connection
    // gives a single thread.
    threads = std::max(1, std::min(threads, connections));
    std::vector<std::vector<Conn>> groups(static_cast<size_t>(threads));
    for (int c = 0; c < connections; ++c) {
        Conn conn;
        conn.index = c;
        // With 4 threads, connection 5 goes to group 1 but keeps index 5, which is what `make`
        // receives.
        groups[static_cast<size_t>(c % threads)].push_back(std::move(conn));
    }
    std::vector<std::vector<float>> latencies(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            if (!options.cpus.empty()) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(options.cpus[static_cast<size_t>(t) % options.cpus.size()], &set);
                ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set);
            }
            // Room for about a million samples (4 MB) is set aside before the run, so that growing
            // the vector rarely disturbs the timing.
            latencies[static_cast<size_t>(t)].reserve(1 << 20);
            Drive(sh, groups[static_cast<size_t>(t)], latencies[static_cast<size_t>(t)]);
        });
    }
    for (auto& t : pool) t.join();

    std::vector<float> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    LoadResult r;
    r.seconds = seconds;
    r.requests = all.size();
    r.errors = sh.errors;
    r.allRequests = sh.all;
    r.clientCpuSeconds = sh.cpu;
    r.rps = static_cast<double>(all.size()) / seconds;
    // For 200 sorted samples, 0.99 picks index 198; the min keeps the index inside the array.
    auto pct = [&](double p) {
        return all.empty() ? 0.0
                           : static_cast<double>(all[std::min(all.size() - 1, static_cast<size_t>(p * static_cast<double>(all.size())))]);
    };
    r.p50Ms = pct(0.50);
    r.p99Ms = pct(0.99);
    r.maxMs = all.empty() ? 0 : all.back();
    r.firstError = sh.firstError;
    return r;
}

}  // namespace bench_server
