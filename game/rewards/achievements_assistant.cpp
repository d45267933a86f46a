/*
 * Keeps the ladder of tiers for each counter and works out from the player's keeper what can be
 * claimed. LoadTable checks the configuration and BuildBase groups it by counter, while Initialize
 * gives the live profile a keeper per counter. Events then raise the counts through RegisterEvent,
 * and the queries compare a keeper with its ladder. A claim calls Next to move up a tier and Save
 * to store the profile; progress lives only in the profile, never in this component.
 */
#include "game/rewards/achievements_assistant.h"

#include <algorithm>
#include <cstdint>

#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/services/game_services.h"
#include "game/profile/profile_assistant.h"
#include "game/rewards/quests_assistant.h"
#include "game/rewards/reward_services.h"

namespace Kestrel {
namespace {
using Engine::Json;

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Fails on a missing, fractional, negative or too large value and leaves out untouched. The range
// is tested in 64 bits, before the value is narrowed to int.
bool ReadCount(const Json& item, const char* key, int& out) {
    if (!item.contains(key)) return false;
    const Json& v = item[key];
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > AchievementsAssistant::maxCount) return false;
    out = v.get<int>();
    return true;
}

// Takes the sum in 64 bits, so it cannot overflow before it is limited: 2147483647 plus 1 comes
// back as 2147483647, and 5 plus -8 comes back as 0.
int Saturated(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, AchievementsAssistant::maxCount));
}
}  // namespace

void AchievementsAssistant::Awake() { main = this; }

void AchievementsAssistant::OnDestroy() {
    // Another instance may have become main since, and must not be cleared by this one going away.
    if (main == this) main = nullptr;
}

bool AchievementsAssistant::LoadTable(const std::string& text, std::string* error) {
    Json list;
    if (!RewardServices::ReadTableList(text, "aItems", list, error)) return false;
    // Rows gather in a local list that replaces aItems only after the last one has passed its
    // checks.
    std::vector<Achievement> items;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        const std::string at = "aItems[" + std::to_string(i) + "]";
        Achievement a;
        if (!e.is_object() || !e.contains("category") || !e["category"].is_string())
            return Fail(error, at + " needs a \"category\" naming its counter");
        a.category = e["category"].get<std::string>();
        if (!RewardServices::NamesMember<AchievementType>(a.category))
            return Fail(error, at + ": \"" + a.category + "\" names no achievement counter");
        if (!ReadCount(e, "countToUnlock", a.countToUnlock)) return Fail(error, at + ": \"countToUnlock\" must be a count");
        if (!ReadCount(e, "coins", a.coins)) return Fail(error, at + ": \"coins\" must be a count");
        if (e.contains("achID")) {
            if (!e["achID"].is_string()) return Fail(error, at + ": \"achID\" must be a text");
            a.achID = e["achID"].get<std::string>();
        }
        items.push_back(std::move(a));
    }
    aItems = std::move(items);
    BuildBase();
    return true;
}

// The pointers that Tiers returns lead into this map, so none may be kept across a rebuild.
void AchievementsAssistant::BuildBase() {
    achieves_base.clear();
    for (const Achievement& a : aItems) achieves_base[a.category].push_back(a);
}

std::map<std::string, AchievementKeeper, std::less<>>* AchievementsAssistant::_keeper() {
    UserProfile* profile = RewardServices::Profile();
    return profile ? &profile->achievements : nullptr;
}

void AchievementsAssistant::Initialize() {
    auto* keepers = _keeper();
    if (!keepers) return;
    // try_emplace leaves an existing keeper alone, so running this again does not reset progress.
    for (const auto& [name, type] : Utils::EnumTraits<AchievementType>::members) keepers->try_emplace(std::string(name));
}

void AchievementsAssistant::RegisterEvent(AchievementType type, int count, bool bForce) {
    RegisterEvent(Utils::EnumCommon::ToString(type), count, bForce);
}

void AchievementsAssistant::RegisterEvent(std::string_view name, int count, bool bForce) {
    if (auto* keepers = _keeper()) {
        // Only counters that already have a keeper are counted, so Initialize has to come first.
        // An event for another name adds nothing to the profile.
        auto it = keepers->find(name);
        if (it != keepers->end()) {
            AchievementKeeper& k = it->second;
            k.count = Saturated(bForce ? int64_t(count) : int64_t(k.count) + count);
        }
    }
    if (QuestsAssistant* quests = QuestsAssistant::main) quests->RegisterEvent(name, count, bForce);
}

// Gives null for an empty ladder as well as an unknown name, so callers that index the result can
// rely on at least one tier.
const std::vector<AchievementsAssistant::Achievement>* AchievementsAssistant::Tiers(std::string_view name) const {
    auto it = achieves_base.find(name);
    return it == achieves_base.end() || it->second.empty() ? nullptr : &it->second;
}

const AchievementKeeper* AchievementsAssistant::Keeper(std::string_view name) {
    auto* keepers = _keeper();
    if (!keepers) return nullptr;
    auto it = keepers->find(name);
    return it == keepers->end() ? nullptr : &it->second;
}

// With 3 tiers, level 3 of a finished ladder gives index 2 and a damaged level of -4 gives 0. The
// number of tiers must be at least 1, or the upper bound would fall below the lower.
int AchievementsAssistant::TierIndex(const AchievementKeeper& keeper, size_t tiers) {
    return std::clamp(keeper.unlockLevel, 0, static_cast<int>(tiers) - 1);
}

// Counts are running totals that a claim does not reset. With tiers at 10 and 50 and a count of
// 60, the first tier can be claimed, then the second at once, and after that the ladder is
// complete.
bool AchievementsAssistant::CanClaim(std::string_view name) const {
    const auto* tiers = Tiers(name);
    const AchievementKeeper* k = Keeper(name);
    if (!tiers || !k || IsComplete(name)) return false;
    return k->count >= GetTargetCount(name);
}

// A level equal to the number of tiers means all are claimed. A counter without tiers or without a
// keeper is not complete.
bool AchievementsAssistant::IsComplete(std::string_view name) const {
    const auto* tiers = Tiers(name);
    const AchievementKeeper* k = Keeper(name);
    return tiers && k && k->unlockLevel >= static_cast<int>(tiers->size());
}

// One star per claimed tier until the end, then the full five whatever the ladder's length: with 3
// tiers, level 2 gives 2 stars and level 3 gives 5.
int AchievementsAssistant::GetStarCount(std::string_view name) const {
    const auto* tiers = Tiers(name);
    const AchievementKeeper* k = Keeper(name);
    if (!tiers || !k) return 0;
    if (IsComplete(name)) return completeStars;
    return std::max(k->unlockLevel, 0);
}

int AchievementsAssistant::GetCurrentCount(std::string_view name) const {
    const AchievementKeeper* k = Keeper(name);
    return k ? k->count : 0;
}

int AchievementsAssistant::GetTargetCount(std::string_view name) const {
    const auto* tiers = Tiers(name);
    const AchievementKeeper* k = Keeper(name);
    if (!tiers || !k) return 0;
    return (*tiers)[static_cast<size_t>(TierIndex(*k, tiers->size()))].countToUnlock;
}

// Unlike the target count, which stays at the last tier, the reward drops to 0 on a complete
// ladder.
int AchievementsAssistant::GetRewardCount(std::string_view name) const {
    const auto* tiers = Tiers(name);
    const AchievementKeeper* k = Keeper(name);
    if (!tiers || !k || IsComplete(name)) return 0;
    return (*tiers)[static_cast<size_t>(TierIndex(*k, tiers->size()))].coins;
}

int AchievementsAssistant::GetCompltedLevel(std::string_view name) const {
    const AchievementKeeper* k = Keeper(name);
    return k && Tiers(name) ? k->unlockLevel : 0;
}

int AchievementsAssistant::GetCountCanClaim() const {
    int n = 0;
    for (const auto& [name, tiers] : achieves_base)
        if (CanClaim(name)) ++n;
    return n;
}

// Does not check the count or save: the caller tests CanClaim first and calls Save afterwards, as
// PressClaim does.
void AchievementsAssistant::Next(std::string_view name) {
    auto* keepers = _keeper();
    const auto* tiers = Tiers(name);
    if (!keepers || !tiers) return;
    auto it = keepers->find(name);
    if (it == keepers->end()) return;
    AchievementKeeper& k = it->second;
    const int last = static_cast<int>(tiers->size());
    // A negative level counts as 0, matching TierIndex, which offered the first tier for it; the
    // step then leads to level 1.
    k.unlockLevel = std::max(k.unlockLevel, 0) + 1;
    if (k.unlockLevel < last) return;
    k.unlockLevel = last;
    const std::string& id = tiers->back().achID;
    Engine::GameServices& services = Engine::GameServices::main();
    if (!id.empty() && services.isAuthenticated()) services.ReportProgress(id, 100);
}

void AchievementsAssistant::Save() {
    if (ProfileAssistant* profiles = ProfileAssistant::main) profiles->SaveUserInventory();
}

}  // namespace Kestrel
