/*
 * Turns a JSON text into registered skeletons in three passes. The clip sets are read into a map,
 * the skeleton entries are resolved against that map into a pending list, and only then is the
 * list handed to the registry. An error in the first two passes returns before the third begins,
 * so a bad table leaves the registry as it was. ReadClip checks a single clip and hands its reason
 * back for the caller to prefix with the set's name.
 */
#include "game/pieces/skeleton_table.h"

#include <map>

#include "engine/json_full.h"
#include "game/pieces/chip.h"

namespace Kestrel {
namespace {
using Engine::Json;

bool ReadClip(const Json& j, Engine::SkeletonClip& out, std::string& why) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        why = "a clip needs a text \"name\"";
        return false;
    }
    out.name = j["name"].get<std::string>();
    if (j.contains("duration")) {
        // Zero passes and a negative length is refused; a clip without "duration" keeps the
        // default of SkeletonClip.
        if (!j["duration"].is_number() || j["duration"].get<double>() < 0) {
            why = "clip \"" + out.name + "\": \"duration\" must be a number of seconds";
            return false;
        }
        out.duration = j["duration"].get<float>();
    }
    // The type test comes first because get<std::string>() throws on a JSON value that is not a
    // string.
    if (j.contains("effect") && (!j["effect"].is_string() || !Engine::ParseClipEffect(j["effect"].get<std::string>(), out.effect))) {
        why = "clip \"" + out.name + "\": unknown \"effect\"";
        return false;
    }
    return true;
}
}  // namespace

std::vector<const Engine::SkeletonData*> RegisterSkeletonTable(std::string_view jsonText, float size, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<const Engine::SkeletonData*>{};
    };
    Json table;
    std::string parseError;
    if (!Engine::ParseJson(jsonText, table, &parseError)) return fail(parseError);
    if (!table.is_object() || !table.contains("clipSets") || !table["clipSets"].is_object() ||
        !table.contains("skeletons") || !table["skeletons"].is_array())
        return fail("expected {\"clipSets\": {...}, \"skeletons\": [...]}");

    std::map<std::string, std::vector<Engine::SkeletonClip>> sets;
    for (auto it = table["clipSets"].begin(); it != table["clipSets"].end(); ++it) {
        if (!it.value().is_array()) return fail("clip set \"" + it.key() + "\" must be a list");
        // The set is created before its clips are read, so an empty list still makes a set that
        // skeletons can name.
        auto& clips = sets[it.key()];
        for (const Json& c : it.value()) {
            Engine::SkeletonClip clip;
            std::string why;
            if (!ReadClip(c, clip, why)) return fail("clip set \"" + it.key() + "\": " + why);
            clips.push_back(std::move(clip));
        }
    }

    std::vector<Engine::SkeletonData> pending;
    for (const Json& s : table["skeletons"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return fail("a skeleton needs a text \"name\"");
        const std::string base = s["name"].get<std::string>();
        const std::string setName = s.contains("clips") && s["clips"].is_string() ? s["clips"].get<std::string>() : "";
        auto set = sets.find(setName);
        if (set == sets.end()) return fail("skeleton \"" + base + "\": unknown clip set \"" + setName + "\"");
        // "default" comes first, ahead of the table's own skins; entries of "skins" that are not
        // text are passed over without failing the table.
        std::vector<std::string> skins{"default"};
        if (s.contains("skins")) {
            if (!s["skins"].is_array()) return fail("skeleton \"" + base + "\": \"skins\" must be a list");
            for (const Json& k : s["skins"])
                if (k.is_string()) skins.push_back(k.get<std::string>());
        }
        const bool colored = s.contains("colored") && s["colored"].is_boolean() && s["colored"].get<bool>();
        // Art that the board draws scaled down (the cell layers) is made larger by the same
        // factor, so that it covers its cell once scaled.
        float enlarge = 1;
        if (s.contains("enlarge")) {
            if (!s["enlarge"].is_number() || s["enlarge"].get<double>() <= 0 || s["enlarge"].get<double>() > 8)
                return fail("skeleton \"" + base + "\": \"enlarge\" must be a number above 0, up to 8");
            enlarge = s["enlarge"].get<float>();
        }
        std::vector<std::string> names;
        // A coloured entry becomes one skeleton for each of Chip::chipTypes, with the type
        // appended to the base name; they share clips, skins and size.
        if (colored)
            for (std::string_view colour : Chip::chipTypes) names.push_back(base + std::string(colour));
        else
            names.push_back(base);
        for (std::string& name : names) {
            Engine::SkeletonData data;
            data.name = std::move(name);
            // Copied, not moved, since other names and later entries may use the same set.
            data.clips = set->second;
            data.skins = skins;
            // With `size` 2 and "enlarge" 1.5 the art is 3 units across.
            data.size = size * enlarge;
            pending.push_back(std::move(data));
        }
    }

    std::vector<const Engine::SkeletonData*> registered;
    for (Engine::SkeletonData& data : pending) {
        // The name is copied out first because `data` is moved from on the next line and Find
        // still needs it. The result holds the registry's pointers, as `pending` ends with this
        // call.
        std::string name = data.name;
        Engine::SkeletonData::Register(std::move(data));
        registered.push_back(Engine::SkeletonData::Find(name));
    }
    // Clears a reason left in the caller's string by an earlier failure.
    if (error) error->clear();
    return registered;
}

}  // namespace Kestrel
