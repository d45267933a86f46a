#pragma once
// A small closed-loop HTTP load generator: N keep-alive connections, each sending its next request
// as soon as the previous answer arrived, timing every request. The connections are driven by a
// few threads with epoll (not a thread each), so that the client costs little beside the server
// it measures; those threads may be pinned to cores of their own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench_server {

struct LoadResult {
    double seconds = 0;
    uint64_t requests = 0;  // answered within the measured window
    uint64_t errors = 0;
    uint64_t allRequests = 0;  // answered at all, warm-up included (for CPU time per request)
    double rps = 0, p50Ms = 0, p99Ms = 0, maxMs = 0;
    double clientCpuSeconds = 0;  // of the load generator's threads, warm-up included
    std::string firstError;
};

// The whole request (line, headers, body) of connection `c`'s `seq`th request.
using RequestMaker = std::function<std::string(int c, uint64_t seq)>;

struct LoadOptions {
    int threads = 0;        // 0: one per core in `cpus`, or 4 when unpinned (never more than connections)
    std::vector<int> cpus;  // cores the generator's threads run on; empty: wherever the system puts them
};

LoadResult RunLoad(int port, int connections, double warmupSeconds, double seconds, const RequestMaker& make,
                   const LoadOptions& options = {});

std::string HttpPost(const std::string& path, const std::string& extraHeaders, const std::string& body);

}  // namespace bench_server
