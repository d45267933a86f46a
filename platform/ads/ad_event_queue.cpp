/*
 * Holds callbacks against a clock that moves only in Advance, which runs the due ones by time,
 * then by order of adding.
 */
#include "platform/ads/ad_event_queue.h"

#include <algorithm>

namespace Kestrel::Platform {

void AdEventQueue::After(double delaySeconds, std::weak_ptr<const void> owner, std::function<void()> run) {
    due_.push_back({now_ + std::max(delaySeconds, 0.0), order_++, std::move(owner), std::move(run)});
}

void AdEventQueue::Advance(double seconds) {
    now_ += std::max(seconds, 0.0);
    // Due entries leave due_ before any handler runs, because a handler may call After and so
    // reallocate that vector.
    std::vector<Due> ready;
    // Within a microsecond counts as due: clocks summed from frame times drift by that much.
    auto notYet = std::stable_partition(due_.begin(), due_.end(), [this](const Due& d) { return d.at > now_ + 1e-6; });
    ready.assign(std::make_move_iterator(notYet), std::make_move_iterator(due_.end()));
    due_.erase(notYet, due_.end());
    std::sort(ready.begin(), ready.end(), [](const Due& a, const Due& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    // The owner is checked just before its own entry, so one released by an earlier handler in
    // this batch is skipped.
    for (Due& d : ready)
        if (!d.owner.expired()) d.run();
}

}  // namespace Kestrel::Platform
