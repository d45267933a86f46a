#pragma once
// The adverts: one rewarded video and one interstitial kept loaded, a routine that plays a
// rewarded video and tells how it ended, the pacing of interstitials, banners, and the pause
// between adverts on the pause page. The network is the installed Engine::AdService.
//
// A caller of ShowRewardVideo waits for the routine and rewards only REWARED. When no video was
// loaded at the call, the routine asks for one to be shown as soon as it loads and waits for the
// end of that video too, so the caller sees the outcome of the video the player actually watched.
//
// config/ads.json: {"rewardedUnitId": "...", "interstitialUnitId": "...", "bannerUnitId": "...",
//                   "testDevices": ["..."], "targetAge": 18}
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/services/ad_service.h"
#include "engine/ui/selectable.h"
#include "game/profile/adverts.h"

namespace Kestrel {

class AdsAssistantS : public Engine::Component, public IAdverts {
public:
    using Placement = AdPlacement;
    using RewardStatus = AdRewardStatus;

    static inline AdsAssistantS* main = nullptr;
    // Raised when the rewarded video becomes available or unavailable.
    static inline Engine::Event<bool> onVideoAvailabilityChanged;

    std::unique_ptr<Engine::BannerAd> bannerView;
    std::unique_ptr<Engine::FullScreenAd> rewardedAd;
    std::unique_ptr<Engine::FullScreenAd> interstitial;
    int32_t interstitial_count = 0;  // opportunities since the last interstitial shown
    RewardStatus rewardStatus = RewardStatus::READY;
    bool bRewardedShowNow = false;
    bool bInterstitialShowNow = false;
    bool bRewardedRequesting = false;
    bool bRewared = false;
    int32_t targetAge = 18;
    bool _rewardedVideoAvailability = false;
    Placement current_placement_rewarded = Placement::DefaultRewardedVideo;
    Placement current_placement_interstitial = Placement::DefaultInterstitial;

    // Build settings.
    std::string rewardedUnitId = "plumtide-rewarded";
    std::string interstitialUnitId = "plumtide-interstitial";
    std::string bannerUnitId = "plumtide-banner";
    std::vector<std::string> testDevices;

    // Replaces the build settings from the text of config/ads.json; false with the reason (and
    // the settings as they were) when it cannot be read.
    bool LoadSettings(std::string_view jsonText, std::string* error = nullptr);

    // IAdverts
    Engine::RoutineHandle ShowRewardVideo(Placement placement) override;
    AdRewardStatus LastRewardStatus() const override { return rewardStatus; }
    bool RewardedVideoAvailability() const override;
    void ShowInterstitial(Placement placement, bool showNow) override;
    bool AdvertOnScreen() const override { return Engine::AdService::main().Showing(); }

    // The content rating of the audience's age: "G" up to 6, "PG" to 11, "T" to 17, "MA" from 18.
    std::string DigitalContentLable() const;
    static std::string DigitalContentLable(int32_t age);
    // Shows the banner, asking for one first when there is none; hides it.
    void ShowBanner();
    void HideBanner();
    // No advert on the pause page before `cap_time_pause_ads` seconds from now; CapPauseTime
    // tells whether that time has passed.
    void SetPauseTime();
    bool CapPauseTime() const;

    // Every request carries the content rating and the test devices.
    Engine::AdRequest CreateRequest() const;
    void RequestRewardedVideo(bool showNow);
    void RequestInterstitial(bool showNow);
    Engine::Routine RewardedVideoRoutine(Placement placement);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool interstitialLoading_ = false;
    void AnnounceAvailability(bool available);
    void OnRewardedLoaded();
    void OnRewardedFailed(const std::string& why);
    void OnRewardedClosed();
    void OnInterstitialLoaded();
    void OnBannerLoaded();
};

}  // namespace Kestrel
