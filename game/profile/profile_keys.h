/*
 * Gathers the names under which profile values are stored, as compile-time constants that need no
 * set-up before use. ProfileAssistant inherits them, so it writes keyFirstPass without a qualifier
 * and passes it straight to KestrelPrefs.
 */
#pragma once
// Store keys of the player's profile. The cloud data set carries the same keys with the same
// texts, so they never change once shipped.
#include <string_view>

namespace Kestrel {

// Each text must differ from all the others, since two constants with one text would overwrite
// each other's value. The texts do not follow from the constants' names, so take a key from here
// and do not spell it out elsewhere.
struct ProfileKeys {
    static constexpr std::string_view keyLastSave = "pf_last_save";
    static constexpr std::string_view keyCurrentLevel = "pf_current_level";
    static constexpr std::string_view keyMovesPoint = "pf_movespoint";
    static constexpr std::string_view keyTournamentTurn = "pf_tournament_turn";
    static constexpr std::string_view keyAgreeTermsVersion = "pf_terms_gdpr";
    static constexpr std::string_view keyWeekRewardCount = "pf_week_reward_count";
    static constexpr std::string_view keyNextLifeTime = "pf_next_life_time";
    static constexpr std::string_view keyEndLimitLifeTime = "pf_end_limit_life_time";
    // Begins with the whole text of keyNextLifeTime, so keys must be matched in full, not by their
    // beginning.
    static constexpr std::string_view keyNextLifeTimeAds = "pf_next_life_time_ads";
    static constexpr std::string_view keyNextPauseTimeAds = "pf_next_pause_time_ads";
    static constexpr std::string_view keyDailyReward = "pf_daily_reward";
    // Likewise the beginning of keyWeekRewardCount.
    static constexpr std::string_view keyWeekReward = "pf_week_reward";
    static constexpr std::string_view keyHourlyReward = "pf_hourly_reward";
    static constexpr std::string_view keyNextQuestTime = "pf_next_quest_time";
    static constexpr std::string_view keyDoneQuest = "pf_done_quest";
    // The mixed letter case here and in some keys below is part of the stored name and has to
    // stay.
    static constexpr std::string_view keyFacebookID = "pf_facebookID";
    static constexpr std::string_view keyRateItTime = "pf_RateItTime";
    static constexpr std::string_view keyGotRewards = "pf_got_rewards";
    static constexpr std::string_view keyInventory = "pf_inventory";
    static constexpr std::string_view keyAchievement = "pf_achievement";
    static constexpr std::string_view keyQuest = "pf_quest";
    static constexpr std::string_view keyScore = "pf_score";
    static constexpr std::string_view keyLifeAskTime = "pf_lifeAskTime";
    static constexpr std::string_view keyLifeSendTime = "pf_lifeSendTime";
    static constexpr std::string_view keyMapRewards = "pf_maprewards";
    static constexpr std::string_view keyCostume = "pf_costume";
    static constexpr std::string_view keyInstallDate = "pf_install_date";
    // 1 once the first-start grant has been made; travels with the cloud data.
    static constexpr std::string_view keyFirstPass = "FirstPass";
};

}  // namespace Kestrel
