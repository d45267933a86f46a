/*
 * Keeps one token bucket per address, spread by hash over separately locked shards. Admit refills
 * a bucket from the time since it was last touched and takes one token; WouldAdmit does the same
 * sum without storing it. Nothing runs in the background, so old buckets go only when Admit finds
 * their shard full.
 */
#include "server/gateway/rate_limiter.h"

#include <algorithm>
#include <functional>

namespace Kestrel::Server {

namespace {
constexpr size_t kMaxAddressesPerShard = 65536;
}

// With a burst below 1 a bucket could never hold the whole token a request costs.
RateLimiter::RateLimiter(double rate, double burst) : rate_(rate), burst_(std::max(burst, 1.0)) {}

double RateLimiter::SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool RateLimiter::Admit(const std::string& address) {
    if (rate_ <= 0) return true;
    double now = clock_();
    Shard& s = shards_[std::hash<std::string>{}(address) % shards_.size()];
    std::lock_guard lock(s.mutex);
    if (s.buckets.size() >= kMaxAddressesPerShard) {
        // Forget addresses whose bucket has refilled: they are back at the start anyway.
        for (auto it = s.buckets.begin(); it != s.buckets.end();)
            it = (it->second.tokens + (now - it->second.last) * rate_ >= burst_) ? s.buckets.erase(it) : std::next(it);
        // Still full of partly used buckets: dropping them bounds the memory, and these addresses
        // start again with a full burst.
        if (s.buckets.size() >= kMaxAddressesPerShard) s.buckets.clear();
    }
    auto [it, fresh] = s.buckets.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        // With rate 2 and burst 5, a bucket left at 0.5 holds 2.5 one second later.
        b.tokens = std::min(burst_, b.tokens + (now - b.last) * rate_);
        b.last = now;
    }
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

bool RateLimiter::WouldAdmit(const std::string& address) const {
    if (rate_ <= 0) return true;
    double now = clock_();
    const Shard& s = shards_[std::hash<std::string>{}(address) % shards_.size()];
    std::lock_guard lock(s.mutex);
    auto it = s.buckets.find(address);
    if (it == s.buckets.end()) return true;
    return std::min(burst_, it->second.tokens + (now - it->second.last) * rate_) >= 1;
}

}  // namespace Kestrel::Server
