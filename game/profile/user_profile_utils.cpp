/*
 * Moves a UserProfile to and from the key-value store: plain fields one per key, each map as one
 * compact JSON object. Two tables of member pointers drive most plain fields in both directions,
 * and the map readers share ReadMap, which hands each entry to a small function that stores or
 * refuses it. Reading is tolerant, so a bad value or entry is logged and the rest still loads.
 * Order matters on both sides: loading also adjusts movesPoint and the level, and saving may call
 * the attendance handler between the plain fields and the maps.
 */
#include "game/profile/user_profile_utils.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

#include "engine/json_full.h"
#include "engine/log.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_keys.h"
#include "game/profile/profile_text.h"
#include "game/profile/social_state.h"

namespace Kestrel {
namespace {
using Engine::DateTime;
using Engine::Json;
using K = ProfileKeys;

void Unreadable(std::string_view key, std::string_view why) {
    Engine::Log::Warning("profile: " + std::string(key) + " " + std::string(why) + "; kept its default");
}

std::string Shorten(const std::string& text) { return text.size() > 40 ? text.substr(0, 40) + "..." : text; }

// ---- writing ---------------------------------------------------------------------------------
void WriteTime(std::string_view key, const DateTime& t) { KestrelPrefs::SetString(key, ProfileText::TimeCodeText(t)); }

template <class Map, class Convert>
void WriteMap(std::string_view key, const Map& map, Convert convert) {
    // An empty map writes nothing, so text already stored under the key stays there.
    if (map.empty()) return;
    Json j = Json::object();
    for (const auto& [k, v] : map) {
        // JSON object keys are text, so a level number goes out in decimal and ReadIntKeyedInts
        // parses it back. The decay strips the const that a map puts on its key type.
        if constexpr (std::is_same_v<std::decay_t<decltype(k)>, int>)
            j[std::to_string(k)] = convert(v);
        else
            j[k] = convert(v);
    }
    KestrelPrefs::SetString(key, Engine::ToCompactJson(j));
}

auto Same = [](const auto& v) { return v; };

// ---- reading ---------------------------------------------------------------------------------
int ReadInt(std::string_view key, int fallback) {
    // The fallback covers an absent key only; empty or unparsable text gives 0 whatever the
    // fallback is.
    if (!KestrelPrefs::HasKey(key)) return fallback;
    std::string text = KestrelPrefs::GetString(key);
    int v = 0;
    if (text.empty()) return 0;  // a cloud record without a value
    if (ProfileText::ParseInt32(text, v)) return v;
    Unreadable(key, "holds '" + Shorten(text) + "', not an integer");
    return 0;  // what an unparsable integer reads as; every integer field defaults to it
}

// What the store facade reads as a boolean (blanks around it allowed, any letter case).
bool IsBoolText(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n"), e = text.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    std::string t = text.substr(b, e - b + 1);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t == "true" || t == "false";
}

// Present, non-empty and decodable: true and the field set; otherwise the field keeps its value.
bool ReadTime(std::string_view key, DateTime& field) {
    if (!KestrelPrefs::HasKey(key)) return false;
    std::string text = KestrelPrefs::GetString(key);
    if (text.empty()) return false;
    if (ProfileText::ParseTimeCode(text, field)) return true;
    Unreadable(key, "holds '" + Shorten(text) + "', not a time code");
    return false;
}

// An absent key or empty text is an ordinary "nothing stored" and fails silently; text that is not
// a JSON object is logged.
bool ReadObject(std::string_view key, Json& out) {
    if (!KestrelPrefs::HasKey(key)) return false;
    std::string text = KestrelPrefs::GetString(key);
    if (text.empty()) return false;
    std::string error;
    if (!Engine::ParseJson(text, out, &error)) {
        Unreadable(key, "is not JSON (" + error + ")");
        return false;
    }
    if (!out.is_object()) {
        Unreadable(key, "is not a JSON object");
        return false;
    }
    return true;
}

bool JsonInt64(const Json& v, int64_t& out) {
    // Unsigned values are checked first so that one above the int64 maximum, such as
    // 9223372036854775808, is refused and not wrapped to a negative number. Fractions, texts and
    // other kinds fall through to false.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
    }
    return false;
}

bool JsonInt(const Json& v, int& out) {
    int64_t w = 0;
    // A value such as 3000000000 passes the 64-bit read but is refused here, and `out` is left
    // untouched.
    if (!JsonInt64(v, w) || w < std::numeric_limits<int>::min() || w > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(w);
    return true;
}

bool Refuse(std::string& why, std::string_view text) {
    why = text;
    return false;
}

void SkipEntry(std::string_view key, const std::string& entry, std::string_view why) {
    Engine::Log::Warning("profile: " + std::string(key) + " entry '" + Shorten(entry) + "' skipped: " +
                         std::string(why));
}

// Fills `map` from the object under `key`, entry by entry; an entry `read` refuses is skipped
// and logged, the others load. False when there was no object to read.
template <class Map, class Read>
bool ReadMap(std::string_view key, Map& map, Read read) {
    Json j;
    if (!ReadObject(key, j)) return false;
    // Cleared only once an object has been read, so absent or broken text leaves the map as it
    // was. A stored {} still counts as read and yields an empty map.
    map.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string why;
        if (!read(it.key(), it.value(), why)) SkipEntry(key, it.key(), why);
    }
    return true;
}

template <class Map>
void ReadIntValues(std::string_view key, Map& map, bool dropEmptyKey) {
    ReadMap(key, map, [&](const std::string& k, const Json& v, std::string& why) {
        // Returning true without storing drops the entry silently; Refuse would log it.
        if (dropEmptyKey && k.empty()) return true;  // never a real item
        int n = 0;
        if (!JsonInt(v, n)) return Refuse(why, "not an integer");
        map[k] = n;
        return true;
    });
}

bool ReadIntKeyedInts(std::string_view key, std::map<int, int>& map) {
    return ReadMap(key, map, [&](const std::string& k, const Json& v, std::string& why) {
        int level = 0, n = 0;
        if (!ProfileText::ParseInt32(k, level)) return Refuse(why, "the key is not a level number");
        if (!JsonInt(v, n)) return Refuse(why, "not an integer");
        map[level] = n;
        return true;
    });
}

void ReadTimeCodes(std::string_view key, std::map<std::string, int64_t, std::less<>>& map) {
    ReadMap(key, map, [&](const std::string& k, const Json& v, std::string& why) {
        int64_t code = 0;
        // Decoding serves only as a check here: the map keeps the raw code, which CanSendLife and
        // CanAskLife decode when asked.
        DateTime unused;
        if (!JsonInt64(v, code) || !ProfileText::DecodeTimeCode(code, unused)) return Refuse(why, "not a time code");
        map[k] = code;
        return true;
    });
}

// Fields stored one per key as plain text. lastSave is read on its own (it decides the absence
// adjustment), and so are current_level and rateit_time.
constexpr std::pair<std::string_view, int UserProfile::*> kIntFields[] = {
    {K::keyMovesPoint, &UserProfile::movesPoint},
    {K::keyTournamentTurn, &UserProfile::tournament_turn},
    {K::keyAgreeTermsVersion, &UserProfile::agree_terms_version},
    {K::keyWeekRewardCount, &UserProfile::week_reward_count},
};
// Like the table above, this one drives both saving and loading, so a field added here gets both.
// It travels to the cloud only if its store key is also listed in SyncAssistant::SyncKeys.
constexpr std::pair<std::string_view, DateTime UserProfile::*> kTimeFields[] = {
    {K::keyNextLifeTime, &UserProfile::next_life_time},
    {K::keyEndLimitLifeTime, &UserProfile::end_limit_life_time},
    {K::keyNextLifeTimeAds, &UserProfile::next_life_time_ads},
    {K::keyNextPauseTimeAds, &UserProfile::next_pause_time_ads},
    {K::keyDailyReward, &UserProfile::daily_reward},
    {K::keyWeekReward, &UserProfile::week_reward},
    {K::keyHourlyReward, &UserProfile::hourly_reward},
    {K::keyNextQuestTime, &UserProfile::next_quest_time},
};
}  // namespace

void UserProfileUtils::WriteProfileOnDevice(UserProfile& profile) {
    KestrelPrefs::SetInt(K::keyCurrentLevel, profile.current_level);
    for (const auto& [key, field] : kIntFields) KestrelPrefs::SetInt(key, profile.*field);

    WriteTime(K::keyLastSave, profile.lastSave);
    for (const auto& [key, field] : kTimeFields) WriteTime(key, profile.*field);

    KestrelPrefs::SetBool(K::keyDoneQuest, profile.done_quest);
    KestrelPrefs::SetString(K::keyFacebookID, SocialState::GetFbId());
    WriteTime(K::keyRateItTime, profile.rateit_time);
    KestrelPrefs::SetString(K::keyInstallDate, profile.install_date);

    DateTime now = DateTime::Now();
    const bool newDay = profile.lastSave.Day() != now.Day();
    // Remembered before the handler runs, so a handler that saves does not count the day again;
    // what it counts is still written below.
    profile.lastSave = now;
    // The plain fields are already written at this point, so a change the handler makes to one of
    // them waits for the next save.
    if (newDay && onAttendance) onAttendance();

    // The pair is positional: a count of 12 with 2 tiers claimed is stored as [12,2], and the
    // reader takes the elements by index.
    WriteMap(K::keyAchievement, profile.achievements,
             [](const AchievementKeeper& a) { return Json::array({a.count, a.unlockLevel}); });
    WriteMap(K::keyQuest, profile.quests, Same);
    WriteMap(K::keyLifeSendTime, profile.next_send_time, Same);
    WriteMap(K::keyLifeAskTime, profile.next_ask_time, Same);
    WriteMap(K::keyInventory, profile.inventory, Same);
    WriteMap(K::keyScore, profile.score, Same);
    WriteMap(K::keyMapRewards, profile.mapReward, Same);
    // Expiry times are stored as their binary integer, which the reader passes through
    // DecodeTimeCode.
    WriteMap(K::keyCostume, profile.costume, [](const DateTime& t) { return t.ToBinary(); });
    WriteMap(K::keyGotRewards, profile.got_rewards, Same);

    KestrelPrefs::Save();
}

// Starts from the class defaults and fills in field by field. The level has to be read before the
// absence adjustment, which tests it, and is raised only later by the score step: a stored level
// 10 that has a score gets no adjustment, though the profile ends at level 11.
UserProfile UserProfileUtils::ReadProfileFromDevice() {
    UserProfile p;

    p.current_level = ReadInt(K::keyCurrentLevel, 0);
    // Only a negative level is worth a warning; an absent key or a 0 becomes level 1 silently.
    if (p.current_level < 0) Unreadable(K::keyCurrentLevel, "holds a negative level");
    if (p.current_level <= 0) p.current_level = 1;

    // Has to run before the absence adjustment, which lowers the movesPoint read here: 40 becomes
    // 15, taking GetControlMoves from -1 to 0, and 0 becomes -25, which gives +1.
    for (const auto& [key, field] : kIntFields) p.*field = ReadInt(key, 0);

    // Back after two days or more: the next levels get the easier setting. An unreadable stamp
    // says nothing about an absence.
    if (ReadTime(K::keyLastSave, p.lastSave) && (DateTime::Now() - p.lastSave).TotalDays() >= 2 &&
        p.current_level > 10)
        p.movesPoint = std::max(p.movesPoint - UserProfile::movesMagni, UserProfile::minMovesPoint);

    for (const auto& [key, field] : kTimeFields) ReadTime(key, p.*field);

    // The fallback passed for an absent key is true, unlike the class default of false.
    p.done_quest = KestrelPrefs::GetBool(K::keyDoneQuest, true);
    if (KestrelPrefs::HasKey(K::keyDoneQuest)) {
        const std::string text = KestrelPrefs::GetString(K::keyDoneQuest);
        if (!text.empty() && !IsBoolText(text))
            Engine::Log::Warning("profile: " + std::string(K::keyDoneQuest) + " holds '" + Shorten(text) +
                                 "', not True or False; read as False");
    }

    ReadTime(K::keyRateItTime, p.rateit_time);
    p.install_date = KestrelPrefs::GetString(K::keyInstallDate);
    // Without a stored date today's is taken; the next WriteProfileOnDevice stores it, and later
    // loads then find that one.
    if (p.install_date.empty()) p.install_date = ProfileText::ShortDate(DateTime::Now());

    ReadMap(K::keyAchievement, p.achievements, [&](const std::string& k, const Json& v, std::string& why) {
        AchievementKeeper keeper;
        // The pair is read into a local keeper, so an entry whose second number is bad leaves no
        // half-filled achievement in the map. Elements after the second are ignored.
        if (!v.is_array() || v.size() < 2 || !JsonInt(v[0], keeper.count) || !JsonInt(v[1], keeper.unlockLevel))
            return Refuse(why, "not a [count, unlockLevel] pair");
        p.achievements[k] = keeper;
        return true;
    });
    ReadIntValues(K::keyQuest, p.quests, false);
    ReadIntValues(K::keyInventory, p.inventory, true);
    ReadTimeCodes(K::keyLifeSendTime, p.next_send_time);
    ReadTimeCodes(K::keyLifeAskTime, p.next_ask_time);

    if (ReadIntKeyedInts(K::keyScore, p.score)) {
        // try_emplace adds the two tournament slots only where they are missing and keeps stored
        // scores. They cannot trigger the step below, since the level is at least 1 here. That
        // step moves one level at most: a stored 12 with a score for 12 becomes 13, even if 13 has
        // a score too.
        p.score.try_emplace(0, 0);
        p.score.try_emplace(-1, 0);
        // The stored level was already won: the next one is open.
        if (p.score.count(p.current_level) && p.current_level < std::numeric_limits<int>::max()) ++p.current_level;
    }
    ReadIntKeyedInts(K::keyMapRewards, p.mapReward);
    ReadMap(K::keyCostume, p.costume, [&](const std::string& k, const Json& v, std::string& why) {
        int64_t code = 0;
        DateTime expiry;
        if (!JsonInt64(v, code) || !ProfileText::DecodeTimeCode(code, expiry)) return Refuse(why, "not a time code");
        // Unlike the ask and send times, the decoded time is kept, because AvailableCostume
        // compares it with the present directly.
        p.costume[k] = expiry;
        return true;
    });
    ReadMap(K::keyGotRewards, p.got_rewards, [&](const std::string& k, const Json& v, std::string& why) {
        if (!v.is_array()) return Refuse(why, "not a list");
        // An empty list is no error and needs no entry, since GetRewardTarget creates a missing
        // one.
        if (v.empty()) return true;
        std::vector<int> list;
        for (const Json& e : v) {
            int n = 0;
            // One bad element refuses the whole list, so [0,"x"] loads nothing and that reward
            // cycle starts afresh.
            if (!JsonInt(e, n)) return Refuse(why, "not a list of integers");
            list.push_back(n);
        }
        p.got_rewards[k] = std::move(list);
        return true;
    });
    return p;
}

}  // namespace Kestrel
