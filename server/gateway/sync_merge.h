#pragma once
// How a device's patches merge into the data set the service holds.
//
// The device always sends every synchronised key with the last data-set count it knows. Per key:
// - progress (the level reached, accepted terms, the first-start flag) keeps the higher number;
// - per-level maps (scores, map treasures, achievements) merge entry by entry keeping the higher
//   value; the tournament entries of the score map ("0", "-1") belong to a tournament turn and
//   follow whichever side's turn wins, merging by maximum only while both sides are in the same turn;
// - everything else (balances, timers, quests...) takes the device's text unless the service's
//   copy changed after the count the device knows, in which case the service's copy stays and the
//   device's text is kept as a rejection.
// A merge that changes nothing leaves the count where it is, so a replayed sync is a no-op.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/store.h"

namespace Kestrel::Server {

enum class MergeRule { Max, MaxEntries, ScoreMap, ServerIfChanged };
MergeRule RuleFor(std::string_view key);

struct Patch {
    std::string key;
    std::string value;
};

DatasetChange MergePatches(const DatasetState& server, int64_t clientSyncCount, const std::vector<Patch>& patches,
                           int64_t nowMs);

}  // namespace Kestrel::Server
