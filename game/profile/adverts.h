#pragma once
// What play and the reward pages may ask of the adverts without depending on the shop: a
// rewarded video played to its outcome, the interstitial of a placement, whether an advert
// covers the screen. The advertising controller (AdsAssistantS) implements it and installs
// itself; until then there are no adverts (rewarded videos end at once with FAIL).
#include <cstdint>

#include "engine/routine.h"
#include "game/utils/enum_common.h"

namespace Kestrel {

// Where an advert is shown; reported with every advert event.
enum class AdPlacement : int32_t {
    DefaultInterstitial = 0,
    DefaultRewardedVideo = 1,
    Startup = 2,
    Home_Screen = 3,
    Main_Menu = 4,
    Game_Screen = 5,
    Achievements = 6,
    Level_Complete = 7,
    Level_Start = 8,
    Turn_Complete = 9,
    Quests = 10,
    Pause = 11,
    IAP_Store = 12,
    Item_Store = 13,
    Game_Over = 14,
    LeaderBoard = 15,
    Settings = 16,
    Quit = 17,
    Extra_Moves = 18,
    Extra_Life = 19,
    Double_Reward = 20,
};

// How the last rewarded video went.
enum class AdRewardStatus : int32_t {
    READY = 0,    // a request is under way
    STARTED = 1,  // the video is showing
    REWARED = 2,  // closed after the reward was earned
    CLOSED = 3,   // closed without the reward
    FAIL = 4,     // failed to load or show
};

class IAdverts {
public:
    virtual ~IAdverts() = default;
    // Plays a rewarded video for the placement. The routine ends once the video the player
    // watched has closed (or none could be shown); then LastRewardStatus() tells whether to reward.
    virtual Engine::RoutineHandle ShowRewardVideo(AdPlacement placement) = 0;
    virtual AdRewardStatus LastRewardStatus() const = 0;
    // A rewarded video is loaded and ready.
    virtual bool RewardedVideoAvailability() const = 0;
    // The interstitial opportunity of a placement (paced: most opportunities show nothing).
    virtual void ShowInterstitial(AdPlacement placement, bool showNow) = 0;
    // A full-screen advert covers the game.
    virtual bool AdvertOnScreen() const = 0;
};

class Adverts {
public:
    static IAdverts* current() { return current_; }
    static void Install(IAdverts* a) { current_ = a; }
    static void Uninstall(IAdverts* a) {
        if (current_ == a) current_ = nullptr;
    }
    static bool OnScreen() { return current_ && current_->AdvertOnScreen(); }

private:
    static inline IAdverts* current_ = nullptr;
};

}  // namespace Kestrel

// Placements are reported by name.
template <>
struct Kestrel::Utils::EnumTraits<Kestrel::AdPlacement> {
    using P = Kestrel::AdPlacement;
    static constexpr std::pair<std::string_view, P> members[] = {
        {"DefaultInterstitial", P::DefaultInterstitial},
        {"DefaultRewardedVideo", P::DefaultRewardedVideo},
        {"Startup", P::Startup},
        {"Home_Screen", P::Home_Screen},
        {"Main_Menu", P::Main_Menu},
        {"Game_Screen", P::Game_Screen},
        {"Achievements", P::Achievements},
        {"Level_Complete", P::Level_Complete},
        {"Level_Start", P::Level_Start},
        {"Turn_Complete", P::Turn_Complete},
        {"Quests", P::Quests},
        {"Pause", P::Pause},
        {"IAP_Store", P::IAP_Store},
        {"Item_Store", P::Item_Store},
        {"Game_Over", P::Game_Over},
        {"LeaderBoard", P::LeaderBoard},
        {"Settings", P::Settings},
        {"Quit", P::Quit},
        {"Extra_Moves", P::Extra_Moves},
        {"Extra_Life", P::Extra_Life},
        {"Double_Reward", P::Double_Reward},
    };
};
