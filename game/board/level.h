#pragma once
// The level registry: the profiles of the stage in memory by level number, plus the time-limited
// level authored into the game under key 0, and the way a level is opened from it.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Kestrel {

class LevelProfile;

class Level {
public:
    // The key of the time-limited (tournament) level; it stays when a stage is replaced.
    static constexpr int32_t tournamentLevel = 0;
    static inline std::map<int32_t, std::shared_ptr<LevelProfile>> all;

    // Makes the registry's profile of `key` the level in play and, with `showPage`, opens it: the
    // lives page when no life is left, else a timed level starts at once and a moves level shows
    // its level-start popup (stacked over the current page with `stackShow`). False while the
    // interface is animating, for an unknown key, or without `showPage`.
    static bool LoadLevel(int32_t key, bool showPage, bool stackShow = false);
    // The opening step of LoadLevel for LevelProfile::main; false when no level is selected.
    static bool OpenLevel(bool stackShow);

    // Drops every level but key 0 and adds `levels` (sorted by number) under their numbers; of
    // several with one number the first stays.
    static void ReplaceStage(const std::vector<std::shared_ptr<LevelProfile>>& levels);

    // The levels authored into the game: the files of content/levels/authored in name order, each
    // under its position + 1, or under 0 when its limit is Time. A key already present is kept; a
    // file that cannot be read is logged and skipped.
    static void RegisterAuthoredLevels();
    static constexpr const char* authoredFolder = "levels/authored";
};

}  // namespace Kestrel
