#pragma once
// Owns the live profile: loads it when the game starts, saves it on every page change and
// whenever a feature asks, runs the life-refill clock, merges the starting inventory and can
// wipe all saved data.
//
// The page system reports every page change to TryToSaveProfile (OnPageShown is the same entry
// as a plain function, for subscribing to its page-shown event).
#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "game/profile/profile_keys.h"
#include "game/profile/user_profile.h"

namespace Kestrel {

class ProfileAssistant : public Engine::Component, public ProfileKeys {
public:
    static inline ProfileAssistant* main = nullptr;
    // Raised whenever local_profile has been replaced by another record, so that the features
    // bound to it (achievements, quests) bind to the new one.
    static inline std::function<void()> onProfileReplaced;

    // Replaced, never edited in place, by a cloud download and by ClearData: nobody keeps a
    // reference to it across those.
    std::unique_ptr<UserProfile> local_profile;
    // JSON object of item key to starting count; empty means no starting items.
    std::string firstStartInventory;

    void Awake() override;
    void OnDestroy() override;

    // Reads firstStartInventory from config/inventory.json; false (logged) when it is missing or
    // unreadable, leaving the current value.
    bool LoadFromContent();
    // Takes firstStartInventory from the text of an inventory table; false with the reason when
    // it is not one, leaving the current value.
    bool LoadInventory(const std::string& text, std::string* error);
    // Whether the player may start a level: a life left, unlimited lives running, or no profile
    // at all (tools that play levels without one).
    static bool HasLifeToPlay();

    void TryToSaveProfile(const std::string& page);
    static void OnPageShown(const std::string& page);
    // The save call of every feature that changed the profile.
    void SaveUserInventory();

    // Brings the profile into play once the first cloud sync has run: the friends' tables, the
    // life clock, the map treasures, the first-start grant once, then the level map with its
    // start-up popups.
    Engine::Routine OnProfileStart();
    // The steps of the start of play that belong to parts above the profile, installed by them:
    // the social tables rebuilt (waited for), and the level map opened with its start-up popups.
    static inline std::function<Engine::RoutineHandle()> preProcessUsers;
    static inline std::function<void()> showStartupPopups;
    // The start of play's own steps: the life clock (once), the map treasures, the starting
    // inventory and the first-start grant.
    void PrepareProfile();
    // Adds each starting item the inventory does not hold yet; held items keep their counts.
    void InventoryRefresh();
    void InitMapReward();
    // The life-refill clock: one pass per second of game time, for the rest of the game.
    Engine::Routine LifeSystemRoutine();
    bool LifeClockRunning() const { return lifeClock_ && !lifeClock_.done(); }
    // Whole seconds until lives are full, or -1 when they are.
    int GetTotalRefillingTime() const;
    // Wipes every stored key (settings too) and starts over with a default profile.
    void ClearData();
    // Re-reads the profile from the store, makes it live and writes it back at once.
    void UnlockAllLevels();

private:
    Engine::RoutineHandle lifeClock_;
    void LifeClockPass(Engine::TimeSpan interval);
};

}  // namespace Kestrel
