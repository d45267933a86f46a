#pragma once
// Everything the player has earned or is waiting for. One live instance exists
// (ProfileAssistant::main->local_profile); features change it in place and ask the profile
// service to save it.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date_time.h"

namespace Kestrel {

// Progress of one achievement counter.
struct AchievementKeeper {
    int count = 0;
    int unlockLevel = 0;  // tiers claimed
    bool operator==(const AchievementKeeper&) const = default;
};

class UserProfile {
public:
    static constexpr int movesMagni = 25;
    static constexpr int movesPointMagni = 14;
    static constexpr int maxMovesPoint = 75;
    static constexpr int minMovesPoint = -25;

    // The minimum time means "never set": every comparison with the present finds it passed.
    Engine::DateTime lastSave = Engine::DateTime::MinValue();
    int current_level = 1;
    int movesPoint = 0;
    int tournament_turn = 0;
    int agree_terms_version = 0;
    int week_reward_count = 0;
    Engine::DateTime next_life_time = Engine::DateTime::MinValue();
    Engine::DateTime end_limit_life_time = Engine::DateTime::MinValue();
    Engine::DateTime next_life_time_ads = Engine::DateTime::MinValue();
    Engine::DateTime next_pause_time_ads = Engine::DateTime::MinValue();
    Engine::DateTime daily_reward = Engine::DateTime::MinValue();
    Engine::DateTime week_reward = Engine::DateTime::MinValue();
    Engine::DateTime hourly_reward = Engine::DateTime::MinValue();
    Engine::DateTime next_quest_time = Engine::DateTime::MinValue();
    bool done_quest = false;
    Engine::DateTime rateit_time = Engine::DateTime::MinValue();
    std::string install_date;  // yyMMdd
    std::map<std::string, std::vector<int>, std::less<>> got_rewards;
    std::map<std::string, int, std::less<>> inventory;
    std::map<std::string, AchievementKeeper, std::less<>> achievements;
    std::map<std::string, int, std::less<>> quests;
    std::map<int, int> score;  // 0 and -1: this and the previous tournament turn
    std::map<std::string, int64_t, std::less<>> next_ask_time;   // friend id -> time code
    std::map<std::string, int64_t, std::less<>> next_send_time;  // friend id -> time code
    std::map<int, int> mapReward;                                // treasure level -> 0/1 collected
    std::map<std::string, Engine::DateTime, std::less<>> costume;
    std::string name;   // from the social sign-in; never stored locally
    std::string email;  // likewise

    // Item count by key. Reading a missing key adds it with 0.
    int& operator[](std::string_view key);
    // Item count without adding the key (displays and checks that must not change the record).
    int Count(std::string_view key) const;

    int GetScore(int level_number) const;
    void SetScore(int level_number, int value, bool force = false);

    // False while a cooldown for that friend runs, and always for the player's own id.
    bool CanSendLife(std::string_view key) const;
    bool CanAskLife(std::string_view key) const;

    // "level0007": analytics parameter. The number of the level being played when one is loaded
    // (the match core installs `loadedLevel`), else `current_level`.
    std::string GetCurrentLevelString() const;
    static inline std::function<std::optional<int>()> loadedLevel;

    // Moves added to the next level's limit: +1 for a struggling player down to -3.
    int GetControlMoves() const;
    void AddMovesPoint(int moves);
    void SubMovesPoint(bool bMax = false);

    // The terms version comes from the remote configuration; without one given, the current one
    // (SyncAssistant::TermsVersion).
    void AgreeTerms(int termsVersion);
    bool IsAgeeTerms(int termsVersion) const;
    void AgreeTerms();
    bool IsAgeeTerms() const;

    // Index of the 45-level stage that holds the current level.
    int CurrentStage() const { return (current_level - 1) / 45; }

    // Extends the unlimited-lives period by goodCount units and fills the lives.
    void RefillLimitlifeTime(int goodCount);
    bool AvailableCostume(std::string_view goodId) const;

    // Next index of the "daily" or "hourly" reward list, never repeating within a cycle.
    int GetRewardTarget(std::string_view key);
};

}  // namespace Kestrel
