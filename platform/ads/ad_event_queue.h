#pragma once
// The notifications an advertising network owes the game, each due at a time of its own clock
// and dropped when the advert it belongs to has gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Kestrel::Platform {

class AdEventQueue {
public:
    // `run` is called once the clock has reached `delaySeconds` from now, unless `owner` is gone
    // by then. Entries due together run in the order they were added.
    void After(double delaySeconds, std::weak_ptr<const void> owner, std::function<void()> run);
    // Moves the clock on and runs what has come due. What the handlers add runs on a later call
    // at the earliest, so a handler that asks again cannot keep one call going.
    void Advance(double seconds);
    double now() const { return now_; }
    size_t pending() const { return due_.size(); }

private:
    struct Due {
        double at;
        uint64_t order;
        std::weak_ptr<const void> owner;
        std::function<void()> run;
    };
    double now_ = 0;
    uint64_t order_ = 0;
    std::vector<Due> due_;
};

}  // namespace Kestrel::Platform
