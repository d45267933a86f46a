#pragma once
// Slows down password guessing: after a few failed sign-ins under one key (an account, or a client
// address) every further attempt must wait, twice as long after each new failure, up to a cap.
// A quiet key is forgotten after a while. Kept in memory, per process.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Kestrel::Server {

class LoginThrottle {
public:
    struct Policy {
        int freeFailures = 5;           // failures before any waiting
        int64_t firstDelayMs = 1000;    // the wait after the first failure past those
        int64_t maxDelayMs = 15 * 60'000;
        int64_t forgetMs = 15 * 60'000; // a key without failures this long starts afresh
    };
    explicit LoginThrottle(Policy policy);

    // Milliseconds until `key` may try again; 0 when it may now.
    int64_t WaitMs(const std::string& key) const;
    void Failed(const std::string& key);
    void Succeeded(const std::string& key);
    // Overrides the clock (tests): milliseconds since an arbitrary start.
    void SetClockForTesting(int64_t (*now)()) { clock_ = now; }

private:
    struct Entry {
        int failures = 0;
        int64_t lastMs = 0;
    };
    int64_t DelayAfter(int failures) const;
    static int64_t SteadyMs();

    Policy policy_;
    int64_t (*clock_)() = &SteadyMs;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace Kestrel::Server
