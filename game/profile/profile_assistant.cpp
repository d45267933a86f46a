/*
 * Holds the live player profile and changes it over time. Awake reads it from the device;
 * OnProfileStart waits for the social step, lets PrepareProfile start the life clock and fill in
 * what the profile lacks, then calls for the start-up popups. From then on LifeClockPass runs once
 * a second on whichever record local_profile holds at that moment. Other code reaches the profile
 * through the static `main`, which is null before Awake, so users of it test it first.
 */
#include "game/profile/profile_assistant.h"

#include <limits>

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/project_parameters.h"
#include "game/profile/user_profile_utils.h"
#include "game/profile/item_counter.h"

namespace Kestrel {
namespace {
using Engine::DateTime;
using Engine::Json;
using Engine::TimeSpan;

// The class defaults apply until the project settings exist.
int LifesLimit() { return ProjectParameters::main ? ProjectParameters::main->lifes_limit : 5; }
// In minutes: the life clock makes its interval from it, and GetTotalRefillingTime multiplies it
// by 60.
int RefillingMinutes() { return ProjectParameters::main ? ProjectParameters::main->refilling_time : 30; }
}  // namespace

void ProfileAssistant::Awake() {
    main = this;
    local_profile = std::make_unique<UserProfile>(UserProfileUtils::ReadProfileFromDevice());
}

void ProfileAssistant::OnDestroy() {
    // A later instance may have taken over `main` in its Awake; its pointer must survive the end
    // of this one.
    if (main == this) main = nullptr;
}

bool ProfileAssistant::LoadFromContent() {
    std::string text;
    if (!Engine::Application::ReadResource("config/inventory.json", text)) {
        Engine::Log::Warning("config/inventory.json missing: no starting inventory");
        return false;
    }
    std::string error;
    if (!LoadInventory(text, &error)) {
        Engine::Log::Error("config/inventory.json unreadable: " + error);
        return false;
    }
    return true;
}

bool ProfileAssistant::LoadInventory(const std::string& text, std::string* error) {
    Json j;
    std::string reason;
    // Valid JSON of another kind, such as a list, leaves `reason` empty, hence the fallback text
    // below.
    if (!Engine::ParseJson(text, j, &reason) || !j.is_object()) {
        if (error) *error = reason.empty() ? "not a JSON object" : reason;
        return false;
    }
    if (!j.contains("firstStartInventory") || !j["firstStartInventory"].is_object()) {
        if (error) *error = "firstStartInventory must be an object of item counts";
        return false;
    }
    // Only the outer shape has been checked so far; the single counts are checked in
    // InventoryRefresh, where a bad one costs just its own entry.
    firstStartInventory = Engine::ToCompactJson(j["firstStartInventory"]);
    return true;
}

bool ProfileAssistant::HasLifeToPlay() {
    const UserProfile* p = main ? main->local_profile.get() : nullptr;
    return !p || p->Count("limitlife") != 0 || p->Count("life") > 0;
}

void ProfileAssistant::TryToSaveProfile(const std::string& /*page*/) { SaveUserInventory(); }

void ProfileAssistant::OnPageShown(const std::string& page) {
    if (main) main->TryToSaveProfile(page);
}

void ProfileAssistant::SaveUserInventory() {
    if (local_profile) UserProfileUtils::WriteProfileOnDevice(*local_profile);
}

Engine::Routine ProfileAssistant::OnProfileStart() {
    if (preProcessUsers) {
        Engine::RoutineHandle users = preProcessUsers();
        // The tables must be rebuilt before the profile is prepared and the popups open, so the
        // routine waits here.
        co_await users;
    }
    PrepareProfile();
    if (showStartupPopups) showStartupPopups();
}

void ProfileAssistant::PrepareProfile() {
    // The clock starts once and then runs for the rest of the game, however often play starts.
    if (!LifeClockRunning()) lifeClock_ = StartCoroutine(LifeSystemRoutine());
    InitMapReward();
    InventoryRefresh();
    // A missing or unreadable marker reads as 0 and leads to the grant. It comes after
    // InventoryRefresh, so on a first start life ends at the limit whatever the starting table
    // says.
    if (KestrelPrefs::GetInt(keyFirstPass, 0) != 1) {
        if (local_profile) (*local_profile)["life"] = LifesLimit();
        KestrelPrefs::SetInt(keyFirstPass, 1);
        // The grant and its marker reach the device together, so it can be neither lost nor
        // made twice.
        SaveUserInventory();
        ItemCounter::RefreshAll();
    }
}

void ProfileAssistant::InventoryRefresh() {
    if (!local_profile || firstStartInventory.empty()) return;
    Json j;
    std::string error;
    if (!Engine::ParseJson(firstStartInventory, j, &error) || !j.is_object()) {
        Engine::Log::Error("firstStartInventory unreadable: " + (error.empty() ? "not a JSON object" : error));
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        // The type is tested first, so the range is only read from integers. Entries such as 2.5
        // or "3" are skipped and the loop goes on.
        if (key.empty() || !v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int>::min() ||
            v.get<int64_t>() > std::numeric_limits<int>::max()) {
            Engine::Log::Warning("firstStartInventory entry '" + key + "' skipped: not an item count");
            continue;
        }
        // Tests for the key, not the amount: an item held with count 0 is not topped up again.
        if (!local_profile->inventory.count(key)) local_profile->inventory.emplace(key, v.get<int>());
    }
}

void ProfileAssistant::InitMapReward() {
    if (!local_profile || !ProjectParameters::main) return;
    // try_emplace leaves the value of a level already listed alone; only new levels start at 0.
    for (const MapReward& r : ProjectParameters::main->mapBonusRewards) local_profile->mapReward.try_emplace(r.level, 0);
}

Engine::Routine ProfileAssistant::LifeSystemRoutine() {
    while (!local_profile) co_await Engine::NextFrame{};
    // Unlimited lives already running at the start fill the lives up, so the player has full lives
    // when that time ends.
    if (local_profile->Count("limitlife") != 0) (*local_profile)["life"] = LifesLimit();
    // Read once for the whole run of the clock, whereas each pass asks for the life limit again.
    const TimeSpan interval = TimeSpan::FromMinutes(RefillingMinutes());
    while (true) {
        LifeClockPass(interval);
        co_await Engine::WaitForSeconds(1);
    }
}

void ProfileAssistant::LifeClockPass(TimeSpan interval) {
    // The profile may have been replaced by a sync since the last pass; always use the live one.
    if (!local_profile) return;
    UserProfile& p = *local_profile;
    const int limit = LifesLimit();
    const DateTime now = DateTime::Now();
    if (p.Count("limitlife") != 0) {
        // While unlimited lives run, no refill is worked out. Once they end, the flag is cleared
        // here and the refill resumes with the next pass.
        if (p.end_limit_life_time <= now) {
            p["limitlife"] = 0;
            ItemCounter::RefreshAll();
        }
        return;
    }
    // After a long absence several lives come back in one pass.
    while (p.Count("life") < limit && p.next_life_time <= now) {
        p["life"] += 1;
        // Moves on from the due time, not from now, so time already waited counts. With a limit of
        // 5, 30 minutes a life, 2 lives and a due time 50 minutes ago, the loop gives 2 lives and
        // leaves 10 minutes to the next.
        p.next_life_time = p.next_life_time + interval;
        ItemCounter::RefreshAll();
    }
    // At the limit the due time is pushed a full interval ahead on every pass, so the wait for a
    // life starts about when one is spent.
    if (p.Count("life") >= limit) {
        p["life"] = limit;
        p.next_life_time = now + interval;
    }
}

// Adds the full intervals after the next life to the time left until it. With a limit of 5, 2
// lives, 30 minutes a life and the next one due in 10 minutes, that is 2 * 1800 + 600 = 4200
// seconds. Without a profile it also returns -1.
int ProfileAssistant::GetTotalRefillingTime() const {
    if (!local_profile) return -1;
    const int limit = LifesLimit();
    const int life = local_profile->Count("life");
    if (life >= limit) return -1;
    int64_t whole = int64_t(limit - life - 1) * RefillingMinutes() * 60;
    int64_t untilNext = static_cast<int64_t>((local_profile->next_life_time - DateTime::Now()).TotalSeconds());
    int64_t total = whole + untilNext;
    if (total > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (total < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(total);
}

void ProfileAssistant::ClearData() {
    local_profile = std::make_unique<UserProfile>();
    // The wipe has to come before the write, or it would take the new record with it. The record
    // is already in place when the listeners below bind to it.
    KestrelPrefs::DeleteAll();
    UserProfileUtils::WriteProfileOnDevice(*local_profile);
    if (onProfileReplaced) onProfileReplaced();
    ItemCounter::RefreshAll();
}

// Changes in the old record that were not saved are dropped, because the store's copy takes its
// place.
void ProfileAssistant::UnlockAllLevels() {
    local_profile = std::make_unique<UserProfile>(UserProfileUtils::ReadProfileFromDevice());
    if (onProfileReplaced) onProfileReplaced();
    UserProfileUtils::WriteProfileOnDevice(*local_profile);
}

}  // namespace Kestrel
