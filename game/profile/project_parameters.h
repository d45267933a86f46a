#pragma once
// The build's settings: tuning values read by every subsystem. Defaults are the class defaults;
// content/config/project.json may set any of them, and the remote configuration overwrites a few
// at run time.
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/date_time.h"
#include "game/profile/reward_types.h"

namespace Kestrel {

struct ComboFeedbackEntry {
    int count = 0;
    std::string audioClipName;
};

class ProjectParameters : public Engine::Component {
public:
    static inline ProjectParameters* main = nullptr;

    static constexpr std::string_view date_format = "yyyy-MM-ddTHH:mm:ss.fffZ";
    static constexpr std::string_view date_format_simple = "yyyy-MM-dd";

    int count_interstitial = 3;
    int block_interstitial_level = 2;
    int on_move_video = 3;
    int on_move_extra = 0;
    int wait_time_reward_ads = 30;
    int cap_time_pause_ads = 60;
    float chip_acceleration = 20;
    float chip_max_velocity = 17;
    float swap_duration = 0.2f;
    float findsolution_duration = 0.2f;
    float findhint_duration = 5;
    int refilling_time = 30;
    int hourlyreward_hour = 4;
    int costume_day = 7;
    int quest_coins = 17;
    int bombs_max = 50;
    int limit_life_time = 2;
    int lifes_limit = 5;
    float slot_offset = 0.7f;
    float music_volume_max = 0.7f;
    float sfx_volume_max = 0.4f;
    std::string ios_AppID;
    std::string cognitoIdentityPoolId;
    float chip_scale = 0.89f;
    float stone_scale = 0.82f;
    float bunny_scale = 0.82f;
    float biscuit_scale = 0.82f;
    float jam_scale = 0.6f;
    // Blockers within a cell, and how far a wall piece sits from its cell's centre (in cells).
    float block_scale = 1.0f;
    float chocolate_scale = 1.0f;
    float bag_scale = 0.95f;
    float candle_scale = 0.9f;
    float keybox_scale = 1.0f;
    float wall_offset = 0.5f;
    std::vector<PieceReward> dailyRewards;
    std::vector<BundleReward> weekRewards;
    std::vector<PieceReward> hourlyRewards;
    std::vector<ComboFeedbackEntry> feedbacks;
    std::vector<MapReward> mapBonusRewards;
    int tournament_turn = 0;
    int tournament_timeleft = 60;
    Engine::DateTime tournament_endDate = Engine::DateTime::MinValue();
    std::vector<PieceReward> tournamentRewards;

    void Awake() override;
    void OnDestroy() override;

    // Applies a JSON object of settings by member name. Unknown members and values of the wrong
    // type are logged and skipped; the rest apply. Returns false when the text is not an object.
    bool Apply(std::string_view jsonText, std::string* error = nullptr);
    // Applies content/config/project.json when it exists, then the prize tables of
    // content/config/rewards.json.
    bool LoadFromContent();
};

}  // namespace Kestrel
