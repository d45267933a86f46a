/*
 * Builds and parses episode names, and turns an episode's JSON into level profiles. Read parses
 * the text and hands it to FromJson, which stops at the first level it cannot read.
 */
#include "game/board/episode_levels.h"

#include <cstdio>

#include "engine/json_full.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"

namespace Kestrel {

std::string EpisodeKey(int episode) {
    char buf[32];
    // Four digits is a minimum here but an exact width in EpisodeNumberOfName, so names convert
    // back only for episodes 0 to 9999.
    std::snprintf(buf, sizeof buf, "ep_%04d", episode);
    return buf;
}

std::string EpisodeFileName(int episode, int version) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "_v%02d.ep", version);
    return EpisodeKey(episode) + buf;
}

std::optional<int> EpisodeNumberOfName(std::string_view name) {
    if (const size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // Seven characters are "ep_" and four digits; the length test also keeps both substr calls
    // below within the text.
    if (!name.starts_with("ep_") || name.size() < 7) return std::nullopt;
    int number = 0;
    for (char c : name.substr(3, 4)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    const std::string_view rest = name.substr(7);
    // This refuses longer numbers: "ep_00012" leaves "2" and fails, while "ep_0001_v04.ep" leaves
    // "_v04.ep" and gives 1.
    if (!(rest.empty() || rest.starts_with(".") || rest.starts_with("_v"))) return std::nullopt;
    return number;
}

bool EpisodeLevels::Read(std::string_view json, EpisodeLevels& out, std::string* error) {
    Engine::Json doc;
    std::string reason;
    if (Engine::ParseJson(json, doc, &reason)) return FromJson(doc, out, error);
    // FromJson is not reached on this path, so `out` is emptied here to keep a caller's earlier
    // levels from surviving a failure.
    out = {};
    if (error) *error = "not JSON: " + reason;
    return false;
}

bool EpisodeLevels::FromJson(const Engine::Json& doc, EpisodeLevels& out, std::string* error, bool* needsUpdate,
                             std::vector<std::string>* warnings) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    out = {};
    std::string reason;
    if (!doc.is_object()) return fail("not a JSON object");
    if (const auto v = doc.find("version"); v != doc.end()) {
        int32_t version = 0;
        if (FieldAssistant::JsonToInteger(*v, version)) out.version = version;
    }
    const auto levels = doc.find("levels");
    if (levels == doc.end() || !levels->is_array()) return fail("no list of \"levels\"");
    out.levels.reserve(levels->size());
    for (size_t i = 0; i < levels->size(); ++i) {
        const Engine::Json& entry = (*levels)[i];
        // `needsUpdate` alone picks the reader; `warnings` passed without it receives nothing.
        std::shared_ptr<LevelProfile> profile = needsUpdate ? FieldAssistant::ReadLevelProfile(entry, &reason, needsUpdate, warnings)
                                                            : FieldAssistant::JsonToLevelProfile(entry, &reason);
        if (!profile) {
            int32_t number = 0;
            const bool named = entry.is_object() && entry.contains("number") && FieldAssistant::JsonToInteger(entry["number"], number);
            // The level's own number is preferred; otherwise the index counts from 0, so the third
            // entry is "entry 2". Levels read before the failure stay in `out`, which is therefore
            // complete only when the result is true.
            return fail((named ? "level " + std::to_string(number) : "entry " + std::to_string(i) + " of \"levels\"") + ": " +
                        reason);
        }
        out.levels.push_back(std::move(profile));
    }
    return true;
}

}  // namespace Kestrel
