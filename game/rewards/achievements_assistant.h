#pragma once
// The achievement counters: the tiers of each counter (configuration) and the player's progress
// (the profile's `achievements` map). Reaching a tier's count lets the player claim its coins,
// which moves the counter to its next tier; every event is passed on to the daily quests.
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "game/profile/user_profile.h"
#include "game/rewards/achievement_type.h"

namespace Kestrel {

class AchievementsAssistant : public Engine::Component {
public:
    // One tier of a counter's ladder.
    struct Achievement {
        int countToUnlock = 0;
        std::string achID;  // game-services id, reported when the ladder is completed (last tier only)
        int coins = 0;
        std::string category;  // the counter name
    };

    static inline AchievementsAssistant* main = nullptr;
    // Counters saturate here instead of wrapping round.
    static constexpr int maxCount = std::numeric_limits<int>::max();
    // Counters whose ladder is complete show every star.
    static constexpr int completeStars = 5;

    std::vector<Achievement> aItems;
    // Counter name -> its tiers, in the order of aItems.
    std::map<std::string, std::vector<Achievement>, std::less<>> achieves_base;

    void Awake() override;
    void OnDestroy() override;

    // Takes aItems from the text of config/achievements.json and groups them; false with the
    // reason when the table cannot be read, leaving the tiers as they were.
    bool LoadTable(const std::string& text, std::string* error);
    // Groups aItems by counter, keeping their order as the tier order.
    void BuildBase();

    // Gives every counter without progress an empty keeper. Run when the profile starts and
    // whenever a cloud copy has replaced it.
    void Initialize();

    void RegisterEvent(AchievementType type, int count = 1, bool bForce = false);
    // A forced event sets the counter; otherwise the count is added. Counters saturate at
    // maxCount. The event goes on to the daily quests in every case.
    void RegisterEvent(std::string_view name, int count = 1, bool bForce = false);

    bool CanClaim(std::string_view name) const;
    bool IsComplete(std::string_view name) const;
    int GetStarCount(std::string_view name) const;
    int GetCurrentCount(std::string_view name) const;
    int GetTargetCount(std::string_view name) const;
    int GetRewardCount(std::string_view name) const;
    int GetCompltedLevel(std::string_view name) const;
    // Counters with a tier to claim (the badge on the map).
    int GetCountCanClaim() const;
    // Moves the counter to its next tier; completing the ladder reports it to the game services
    // when their player is signed in.
    void Next(std::string_view name);
    void Save();

    // The live profile's progress map (none before the profile exists). Looked up at each use: a
    // cloud download replaces the profile object.
    static std::map<std::string, AchievementKeeper, std::less<>>* _keeper();

private:
    const std::vector<Achievement>* Tiers(std::string_view name) const;
    static const AchievementKeeper* Keeper(std::string_view name);
    // The tier the keeper is at, within the ladder (a damaged record can hold any number).
    static int TierIndex(const AchievementKeeper& keeper, size_t tiers);
};

}  // namespace Kestrel
