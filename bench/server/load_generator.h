#pragma once
// A small closed-loop HTTP load generator: N keep-alive connections, each sending its next request
// as soon as the previous answer arrived, timing every request.
#include <cstdint>
#include <functional>
#include <string>

namespace bench_server {

struct LoadResult {
    double seconds = 0;
    uint64_t requests = 0;
    uint64_t errors = 0;
    double rps = 0, p50Ms = 0, p99Ms = 0, maxMs = 0;
    std::string firstError;
};

// The whole request (line, headers, body) of connection `c`'s `seq`th request.
using RequestMaker = std::function<std::string(int c, uint64_t seq)>;

LoadResult RunLoad(int port, int connections, double warmupSeconds, double seconds, const RequestMaker& make);

std::string HttpPost(const std::string& path, const std::string& extraHeaders, const std::string& body);

}  // namespace bench_server
