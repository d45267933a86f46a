#pragma once
// The levels of one episode text, and the names an episode goes by in the cache, the package and
// on the content server.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace Kestrel {

class LevelProfile;

// "ep_0001" for episode 1: the episode's key in the remote configuration and its file stem.
std::string EpisodeKey(int episode);
// "ep_0001_v04.ep": the name the content server serves version 4 of episode 1 under.
std::string EpisodeFileName(int episode, int version);
// The episode a key or file name of the forms above names ("ep_0001", "ep_0001.json",
// "ep_0001_v04.ep", with or without a folder), or none.
std::optional<int> EpisodeNumberOfName(std::string_view name);

struct EpisodeLevels {
    // The episode's "version"; none when it has none or it does not read as an integer.
    std::optional<int32_t> version;
    // Every entry of "levels", in file order.
    std::vector<std::shared_ptr<LevelProfile>> levels;

    // Reads a plain episode JSON text. False, with the reason, when it is not a JSON object, has
    // no list of "levels" or holds a level that cannot be read: such an episode cannot be used.
    static bool Read(std::string_view json, EpisodeLevels& out, std::string* error = nullptr);
    // The same for the parsed text. With `needsUpdate`, a level whose goal cannot be read sets it
    // rather than raising FieldAssistant::onNeedsUpdate, and the levels' warnings go to `warnings`
    // rather than the log (for readers off the main thread).
    static bool FromJson(const Engine::Json& doc, EpisodeLevels& out, std::string* error = nullptr, bool* needsUpdate = nullptr,
                         std::vector<std::string>* warnings = nullptr);
};

}  // namespace Kestrel
