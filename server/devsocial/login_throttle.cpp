/*
 * Counts failed tries per key in one map under a mutex and turns the count into a wait that runs
 * from the latest failure. Nothing here blocks: a caller asks WaitMs before it checks a password,
 * then reports the outcome through Failed or Succeeded.
 */
#include "server/devsocial/login_throttle.h"

#include <algorithm>
#include <chrono>

namespace Kestrel::Server {
namespace {
constexpr size_t kMaxKeys = 100'000;
}

LoginThrottle::LoginThrottle(Policy policy) : policy_(policy) {}

int64_t LoginThrottle::SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// With the default policy 4 failures give 0, 5 give 1000 ms, 6 give 2000 ms and 15 give the cap of
// 900000 ms. The loop stops once the cap is reached, so a large count cannot overflow the
// doubling.
int64_t LoginThrottle::DelayAfter(int failures) const {
    int over = failures - policy_.freeFailures;
    if (over < 0) return 0;
    int64_t delay = policy_.firstDelayMs;
    for (int i = 0; i < over && delay < policy_.maxDelayMs; ++i) delay *= 2;
    return std::min(delay, policy_.maxDelayMs);
}

int64_t LoginThrottle::WaitMs(const std::string& key) const {
    int64_t now = clock_();
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end() || now - it->second.lastMs >= policy_.forgetMs) return 0;
    return std::max<int64_t>(0, it->second.lastMs + DelayAfter(it->second.failures) - now);
}

void LoginThrottle::Failed(const std::string& key) {
    int64_t now = clock_();
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxKeys) {
        for (auto it = entries_.begin(); it != entries_.end();)
            it = now - it->second.lastMs >= policy_.forgetMs ? entries_.erase(it) : std::next(it);
        // Still full: an attack from very many keys at once; each of them starts afresh.
        if (entries_.size() >= kMaxKeys) entries_.clear();
    }
    Entry& e = entries_[key];
    if (e.failures > 0 && now - e.lastMs >= policy_.forgetMs) e.failures = 0;
    ++e.failures;
    e.lastMs = now;
}

void LoginThrottle::Succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

}  // namespace Kestrel::Server
