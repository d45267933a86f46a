/*
 * Fills the build's tuning values and prize tables from JSON text. Apply walks an object of
 * settings, matches each key against a chain of names and writes the value into the field of that
 * name, so fields the text does not mention keep what they held. LoadFromContent feeds it two
 * resources in turn, and for a key present in both the second one wins. Lists are built aside and
 * moved in only once every entry was readable. The awake component is reached through main.
 */
#include "game/profile/project_parameters.h"

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"

namespace Kestrel {
namespace {
using Engine::Json;

// The id is required, the count is not: {"id": "spoon"} is accepted with count 0. On false nothing
// has been written to out.
bool ReadPiece(const Json& j, PieceReward& out) {
    if (!j.is_object() || !j.contains("id") || !j["id"].is_string()) return false;
    out.id = j["id"].get<std::string>();
    out.count = j.contains("count") && j["count"].is_number_integer() ? j["count"].get<int>() : 0;
    return true;
}

// Replaces the whole list or leaves it alone: one unreadable entry rejects all of them. An empty
// array is a valid list and clears the field.
bool ReadPieces(const Json& j, std::vector<PieceReward>& out) {
    if (!j.is_array()) return false;
    std::vector<PieceReward> list;
    for (const auto& e : j) {
        PieceReward r;
        if (!ReadPiece(e, r)) return false;
        list.push_back(std::move(r));
    }
    out = std::move(list);
    return true;
}
}  // namespace

// With several instances the one that woke last is the one found through main.
void ProjectParameters::Awake() { main = this; }

void ProjectParameters::OnDestroy() {
    // Only the instance still published clears the pointer, so destroying an older one does not
    // unpublish its successor.
    if (main == this) main = nullptr;
}

// Works in place and without rollback: a skipped member does not undo the ones applied before it.
// The error text is written only when false is returned.
bool ProjectParameters::Apply(std::string_view jsonText, std::string* error) {
    Json j;
    std::string parseError;
    if (!Engine::ParseJson(jsonText, j, &parseError) || !j.is_object()) {
        // Text that parses to something other than an object, such as a list, leaves no parse
        // error, so a message of our own is used.
        if (error) *error = parseError.empty() ? "settings are not a JSON object" : parseError;
        return false;
    }
    // Reports and nothing more: the field keeps its earlier value and the loop goes on with the
    // next member.
    auto bad = [](const std::string& key, const char* want) {
        Engine::Log::Warning("project setting '" + key + "' skipped: expected " + want);
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        // The three setters capture this round's key and value by reference, which is why they are
        // made anew inside the loop. A fraction such as 2.5 is refused here, not rounded.
        auto setInt = [&](int& field) {
            if (v.is_number_integer())
                field = v.get<int>();
            else
                bad(k, "an integer");
        };
        // Whole numbers count as numbers too, so 20 and 20.5 both fit a float field.
        auto setFloat = [&](float& field) {
            if (v.is_number())
                field = v.get<float>();
            else
                bad(k, "a number");
        };
        auto setString = [&](std::string& field) {
            if (v.is_string())
                field = v.get<std::string>();
            else
                bad(k, "a text");
        };
        // Names are compared exactly, case included. A new field needs its own branch here, or its
        // key ends up in the unknown-setting warning at the end of the chain.
        if (k == "count_interstitial") setInt(count_interstitial);
        else if (k == "block_interstitial_level") setInt(block_interstitial_level);
        else if (k == "on_move_video") setInt(on_move_video);
        else if (k == "on_move_extra") setInt(on_move_extra);
        else if (k == "wait_time_reward_ads") setInt(wait_time_reward_ads);
        else if (k == "cap_time_pause_ads") setInt(cap_time_pause_ads);
        else if (k == "chip_acceleration") setFloat(chip_acceleration);
        else if (k == "chip_max_velocity") setFloat(chip_max_velocity);
        else if (k == "swap_duration") setFloat(swap_duration);
        else if (k == "findsolution_duration") setFloat(findsolution_duration);
        else if (k == "findhint_duration") setFloat(findhint_duration);
        else if (k == "refilling_time") setInt(refilling_time);
        else if (k == "hourlyreward_hour") setInt(hourlyreward_hour);
        else if (k == "costume_day") setInt(costume_day);
        else if (k == "quest_coins") setInt(quest_coins);
        else if (k == "bombs_max") setInt(bombs_max);
        else if (k == "limit_life_time") setInt(limit_life_time);
        else if (k == "lifes_limit") setInt(lifes_limit);
        else if (k == "slot_offset") setFloat(slot_offset);
        else if (k == "music_volume_max") setFloat(music_volume_max);
        else if (k == "sfx_volume_max") setFloat(sfx_volume_max);
        else if (k == "ios_AppID") setString(ios_AppID);
        else if (k == "cognitoIdentityPoolId") setString(cognitoIdentityPoolId);
        else if (k == "chip_scale") setFloat(chip_scale);
        else if (k == "stone_scale") setFloat(stone_scale);
        else if (k == "bunny_scale") setFloat(bunny_scale);
        else if (k == "biscuit_scale") setFloat(biscuit_scale);
        else if (k == "jam_scale") setFloat(jam_scale);
        else if (k == "block_scale") setFloat(block_scale);
        else if (k == "chocolate_scale") setFloat(chocolate_scale);
        else if (k == "bag_scale") setFloat(bag_scale);
        else if (k == "candle_scale") setFloat(candle_scale);
        else if (k == "keybox_scale") setFloat(keybox_scale);
        else if (k == "wall_offset") setFloat(wall_offset);
        else if (k == "tournament_turn") setInt(tournament_turn);
        else if (k == "tournament_timeleft") setInt(tournament_timeleft);
        else if (k == "dailyRewards" || k == "hourlyRewards" || k == "tournamentRewards") {
            // These three tables have the same shape, so one branch serves them. The last choice
            // needs no test, as the condition above lets only the three names through.
            auto& field = k == "dailyRewards" ? dailyRewards : k == "hourlyRewards" ? hourlyRewards : tournamentRewards;
            if (!ReadPieces(v, field)) bad(k, "a list of {id, count}");
        } else if (k == "weekRewards") {
            std::vector<BundleReward> list;
            bool ok = v.is_array();
            // A value that is not a list is replaced by an empty one: the loop does nothing, ok
            // stays false and the warning below follows. The other two list branches use the same
            // pattern.
            for (const auto& e : ok ? v : Json::array()) {
                BundleReward b;
                // A single bad piece in one bundle rejects the entire weekRewards value, so a
                // half-read week never replaces the old one.
                if (!e.is_object() || !e.contains("bundle") || !ReadPieces(e["bundle"], b.bundle)) {
                    ok = false;
                    break;
                }
                list.push_back(std::move(b));
            }
            if (ok)
                weekRewards = std::move(list);
            else
                bad(k, "a list of {bundle: [{id, count}]}");
        } else if (k == "feedbacks") {
            std::vector<ComboFeedbackEntry> list;
            bool ok = v.is_array();
            for (const auto& e : ok ? v : Json::array()) {
                // The count is required, while a missing or non-text audioClipName just stays
                // empty.
                if (!e.is_object() || !e.contains("count") || !e["count"].is_number_integer()) {
                    ok = false;
                    break;
                }
                ComboFeedbackEntry f;
                f.count = e["count"].get<int>();
                if (e.contains("audioClipName") && e["audioClipName"].is_string())
                    f.audioClipName = e["audioClipName"].get<std::string>();
                list.push_back(std::move(f));
            }
            if (ok)
                feedbacks = std::move(list);
            else
                bad(k, "a list of {count, audioClipName}");
        } else if (k == "mapBonusRewards") {
            std::vector<MapReward> list;
            bool ok = v.is_array();
            for (const auto& e : ok ? v : Json::array()) {
                // Level and itemid are required. Checking both before the record is built means
                // the reads below cannot meet a wrong type.
                if (!e.is_object() || !e.contains("level") || !e["level"].is_number_integer() || !e.contains("itemid") ||
                    !e["itemid"].is_string()) {
                    ok = false;
                    break;
                }
                MapReward m;
                m.level = e["level"].get<int>();
                m.itemid = e["itemid"].get<std::string>();
                m.count = e.contains("count") && e["count"].is_number_integer() ? e["count"].get<int>() : 0;
                if (e.contains("type") && e["type"].is_string()) {
                    // The type may be given by name or by number. An unknown name falls back to
                    // Level, which is also what a record without a type keeps.
                    if (!Utils::EnumCommon::TryParse(e["type"].get<std::string>(), m.type)) m.type = RewardType::Level;
                } else if (e.contains("type") && e["type"].is_number_integer()) {
                    // The number is the enum's own value, so 3 means Tournament.
                    m.type = static_cast<RewardType>(e["type"].get<int>());
                }
                list.push_back(std::move(m));
            }
            if (ok)
                mapBonusRewards = std::move(list);
            else
                bad(k, "a list of {level, itemid, count, type}");
        } else {
            Engine::Log::Warning("unknown project setting '" + k + "' skipped");
        }
    }
    // True says that the text was an object, not that each member was applied.
    return true;
}

// False when project.json is missing or unreadable, and then rewards.json is not looked at.
bool ProjectParameters::LoadFromContent() {
    std::string text;
    if (!Engine::Application::ReadResource("config/project.json", text)) return false;
    std::string error;
    if (!Apply(text, &error)) {
        Engine::Log::Error("config/project.json unreadable: " + error);
        return false;
    }
    // The prize tables of the bonuses are kept apart from the tuning values.
    if (Engine::Application::ReadResource("config/rewards.json", text) && !Apply(text, &error)) {
        Engine::Log::Error("config/rewards.json unreadable: " + error);
        return false;
    }
    // A missing rewards.json also ends here, as the prize tables are optional. If that file is
    // present but unreadable, the tuning values applied before it stay in force.
    return true;
}

}  // namespace Kestrel
