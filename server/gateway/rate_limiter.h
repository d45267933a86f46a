#pragma once
// Requests per second allowed to one client address (token bucket): steady `rate` with bursts up
// to `burst`. A rate of 0 admits everything.
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Kestrel::Server {

class RateLimiter {
public:
    RateLimiter(double rate, double burst);
    bool Admit(const std::string& address);
    // Whether Admit would say yes now, without taking from the allowance.
    bool WouldAdmit(const std::string& address) const;
    bool enabled() const { return rate_ > 0; }
    // Overrides the clock (tests): seconds since an arbitrary start.
    void SetClockForTesting(double (*now)()) { clock_ = now; }

private:
    struct Bucket {
        double tokens;
        double last;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static double SteadySeconds();

    double rate_, burst_;
    double (*clock_)() = &SteadySeconds;
    std::array<Shard, 16> shards_;
};

}  // namespace Kestrel::Server
