#include "load_generator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace bench_server {
namespace {
using Clock = std::chrono::steady_clock;

int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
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

bool WriteAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads one answer; returns its status (0 on a broken connection).
int ReadResponse(int fd, std::string& buf, std::string* body) {
    size_t headerEnd;
    char chunk[65536];
    while ((headerEnd = buf.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return 0;
        buf.append(chunk, static_cast<size_t>(n));
    }
    int status = std::atoi(buf.c_str() + 9);
    size_t length = 0;
    std::string headers = buf.substr(0, headerEnd);
    for (auto& c : headers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t cl = headers.find("content-length:");
    if (cl != std::string::npos) length = std::strtoul(headers.c_str() + cl + 15, nullptr, 10);
    size_t total = headerEnd + 4 + length;
    while (buf.size() < total) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return 0;
        buf.append(chunk, static_cast<size_t>(n));
    }
    if (body) *body = buf.substr(headerEnd + 4, length);
    buf.erase(0, total);
    return status;
}
}  // namespace

std::string HttpPost(const std::string& path, const std::string& extraHeaders, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

LoadResult RunLoad(int port, int connections, double warmupSeconds, double seconds, const RequestMaker& make) {
    auto start = Clock::now();
    auto measureFrom = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warmupSeconds));
    auto stopAt = measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::vector<float>> latencies(static_cast<size_t>(connections));
    std::atomic<uint64_t> errors{0};
    std::mutex errorMutex;
    std::string firstError;
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            auto& lat = latencies[static_cast<size_t>(c)];
            lat.reserve(200000);
            int fd = Connect(port);
            std::string buf, body;
            uint64_t seq = 0;
            while (Clock::now() < stopAt) {
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    fd = Connect(port);
                    continue;
                }
                std::string request = make(c, seq++);
                auto t0 = Clock::now();
                int status = WriteAll(fd, request) ? ReadResponse(fd, buf, &body) : 0;
                auto t1 = Clock::now();
                bool measured = t0 >= measureFrom && t1 <= stopAt;
                if (status != 200) {
                    if (measured) ++errors;
                    {
                        std::lock_guard lock(errorMutex);
                        if (firstError.empty()) firstError = "status " + std::to_string(status) + ": " + body.substr(0, 200);
                    }
                    if (status == 0) {
                        ::close(fd);
                        fd = -1;
                        buf.clear();
                    }
                    continue;
                }
                if (measured) lat.push_back(std::chrono::duration<float, std::milli>(t1 - t0).count());
            }
            if (fd >= 0) ::close(fd);
        });
    }
    for (auto& t : threads) t.join();
    std::vector<float> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    LoadResult r;
    r.seconds = seconds;
    r.requests = all.size();
    r.errors = errors;
    r.rps = static_cast<double>(all.size()) / seconds;
    auto pct = [&](double p) {
        return all.empty() ? 0.0 : static_cast<double>(all[std::min(all.size() - 1, static_cast<size_t>(p * static_cast<double>(all.size())))]);
    };
    r.p50Ms = pct(0.50);
    r.p99Ms = pct(0.99);
    r.maxMs = all.empty() ? 0 : all.back();
    r.firstError = firstError;
    return r;
}

}  // namespace bench_server
