/*
 * Loads, shows and paces adverts through the ad service and turns its callbacks into state that
 * game code can wait on. Start preloads one rewarded video and one interstitial, and Update polls
 * the service so that its callbacks run. A rewarded showing is a coroutine that waits on
 * rewardStatus, which the callbacks settle; closing either kind of full-screen advert requests the
 * next one. Interstitials are held back by player level and by a count of opportunities, while the
 * banner is created on first use and then kept.
 */
#include "game/shop/ads_assistant_s.h"

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/time.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/tracking.h"
#include "game/session/session_assistant.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
// A machine without an advertising network is as good as offline for adverts.
bool Online() { return Engine::AdService::main().available() && Utils::Utils::IsNetwrokAvailable(); }
// Null without an assistant or without a loaded profile, so callers test the result before using
// it.
UserProfile* Profile() { return ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr; }
}  // namespace

void AdsAssistantS::Awake() {
    main = this;
    Adverts::Install(this);
}

void AdsAssistantS::OnDestroy() {
    Adverts::Uninstall(this);
    // If another instance has since become main, its pointer and the shared static listeners must
    // survive this one's end.
    if (main != this) return;
    main = nullptr;
    // The listeners belong to the pages of the scene that goes with it.
    onVideoAvailabilityChanged.RemoveAllListeners();
}

void AdsAssistantS::Start() {
    Engine::AdService& network = Engine::AdService::main();
    if (!network.available()) return;
    // The options are handed over before Initialize, and the first loads are requested after it.
    network.SetDataProcessingOptions({"LDU"});
    network.Initialize();
    RequestRewardedVideo(false);
    RequestInterstitial(false);
}

// The network's notifications arrive here, on the main thread, once a frame.
void AdsAssistantS::Update() { Engine::AdService::main().Poll(Engine::Time::unscaledDeltaTime); }

// Everything is read into copies and assigned only at the end, so a bad member halfway through
// leaves the settings untouched. A missing member keeps its current value.
bool AdsAssistantS::LoadSettings(std::string_view jsonText, std::string* error) {
    Engine::Json doc;
    std::string why;
    if (!Engine::ParseJson(jsonText, doc, &why) || !doc.is_object()) {
        if (error) *error = why.empty() ? "not a JSON object" : why;
        return false;
    }
    auto text = [&](const char* key, std::string& out) {
        if (!doc.contains(key)) return true;
        if (!doc[key].is_string()) return false;
        out = doc[key].get<std::string>();
        return true;
    };
    std::string rewarded = rewardedUnitId, inter = interstitialUnitId, banner = bannerUnitId;
    std::vector<std::string> devices = testDevices;
    int32_t age = targetAge;
    bool ok = text("rewardedUnitId", rewarded) && text("interstitialUnitId", inter) && text("bannerUnitId", banner);
    if (ok && doc.contains("testDevices")) {
        ok = doc["testDevices"].is_array();
        // A list in the file replaces the old devices rather than adding to them; an empty list
        // clears them.
        devices.clear();
        for (size_t i = 0; ok && i < doc["testDevices"].size(); ++i) {
            ok = doc["testDevices"][i].is_string();
            if (ok) devices.push_back(doc["testDevices"][i].get<std::string>());
        }
    }
    if (ok && doc.contains("targetAge")) {
        // The range is checked in 64 bits before narrowing: 4294967314 would otherwise wrap to 18
        // and pass as an age.
        ok = doc["targetAge"].is_number_integer() && doc["targetAge"].get<int64_t>() >= 0 && doc["targetAge"].get<int64_t>() <= 200;
        if (ok) age = doc["targetAge"].get<int32_t>();
    }
    if (!ok) {
        if (error) *error = "unit ids are texts, \"testDevices\" a list of texts and \"targetAge\" an age";
        return false;
    }
    rewardedUnitId = rewarded;
    interstitialUnitId = inter;
    bannerUnitId = banner;
    testDevices = devices;
    targetAge = age;
    return true;
}

std::string AdsAssistantS::DigitalContentLable(int32_t age) {
    if (age <= 6) return "G";
    if (age <= 11) return "PG";
    if (age <= 17) return "T";
    return "MA";
}

std::string AdsAssistantS::DigitalContentLable() const { return DigitalContentLable(targetAge); }

Engine::AdRequest AdsAssistantS::CreateRequest() const {
    Engine::AdRequest request;
    request.extras.emplace_back("max_ad_content_rating", DigitalContentLable());
    request.testDevices = testDevices;
    return request;
}

bool AdsAssistantS::RewardedVideoAvailability() const { return rewardedAd && rewardedAd->IsLoaded(); }

void AdsAssistantS::AnnounceAvailability(bool available) {
    // Listeners hear changes only. This field is the last value announced, while
    // RewardedVideoAvailability asks the advert itself.
    if (available == _rewardedVideoAvailability) return;
    _rewardedVideoAvailability = available;
    onVideoAvailabilityChanged.Invoke(available);
}

// ---- rewarded video ---------------------------------------------------------------------------

void AdsAssistantS::RequestRewardedVideo(bool showNow) {
    if (!Online()) return;
    // Set before the check below, so a load already under way takes on the latest caller's wish to
    // show or not.
    bRewardedShowNow = showNow;
    if (bRewardedRequesting) return;
    // The callbacks hold this reference and test it, because the network may answer after the
    // component is gone.
    Engine::Ref<AdsAssistantS> self(this);
    Engine::FullScreenAdEvents events;
    events.loaded = [self] {
        if (self) self->OnRewardedLoaded();
    };
    events.failedToLoad = [self](const std::string& why) {
        if (self) self->OnRewardedFailed(why);
    };
    events.failedToShow = events.failedToLoad;
    // Earning the reward is only noted here; the outcome is decided when the video closes.
    events.earnedReward = [self] {
        if (self) self->bRewared = true;
    };
    events.closed = [self] {
        if (self) self->OnRewardedClosed();
    };
    rewardedAd = Engine::AdService::main().CreateAd(Engine::AdFormat::Rewarded, rewardedUnitId, std::move(events));
    bRewared = false;
    AnnounceAvailability(false);
    // Set before Load, so that a callback arriving during the call can clear it and is not
    // overwritten.
    bRewardedRequesting = true;
    rewardedAd->Load(CreateRequest());
}

void AdsAssistantS::OnRewardedLoaded() {
    bRewardedRequesting = false;
    AnnounceAvailability(true);
    if (!bRewardedShowNow) return;
    bRewardedShowNow = false;
    StartCoroutine(RewardedVideoRoutine(current_placement_rewarded));
}

void AdsAssistantS::OnRewardedFailed(const std::string& why) {
    Engine::Log::Info("rewarded video: " + why);
    bRewardedRequesting = false;
    // Leaving READY or STARTED is what releases the routines waiting in RewardedVideoRoutine.
    // Failures to load and to show both come here.
    rewardStatus = RewardStatus::FAIL;
}

void AdsAssistantS::OnRewardedClosed() {
    bRewardedRequesting = false;
    // The outcome must be settled before the next request, which clears bRewared for the new
    // video.
    rewardStatus = bRewared ? RewardStatus::REWARED : RewardStatus::CLOSED;
    RequestRewardedVideo(false);
}

Engine::RoutineHandle AdsAssistantS::ShowRewardVideo(Placement placement) { return StartCoroutine(RewardedVideoRoutine(placement)); }

// The routine never returns the outcome itself: it leaves it in rewardStatus, which the caller
// reads once the handle is done. Resetting to READY first keeps the previous video's result from
// ending the wait early.
Engine::Routine AdsAssistantS::RewardedVideoRoutine(Placement placement) {
    rewardStatus = RewardStatus::READY;
    current_placement_rewarded = placement;
    if (!Online()) {
        rewardStatus = RewardStatus::FAIL;
        co_return;
    }
    // The editor grants the reward without a video, but only after the online check, so an offline
    // editor still gets FAIL.
    if (Engine::Application::isEditor) {
        rewardStatus = RewardStatus::REWARED;
        co_return;
    }
    if (!RewardedVideoAvailability()) {
        // The load starts a second run that plays the video; this run waits for its end as well,
        // so that its caller rewards the video the player watched.
        RequestRewardedVideo(true);
        // Both states count as undecided because the second run passes through them: it sets READY
        // again, then STARTED, and only the callbacks move on to REWARED, CLOSED or FAIL.
        auto undecided = [this] { return rewardStatus == RewardStatus::READY || rewardStatus == RewardStatus::STARTED; };
        co_await Engine::WaitWhile(undecided);
        co_return;
    }
    bRewared = false;
    // Marked before the network is asked: a failure it reports at once is not overwritten.
    rewardStatus = RewardStatus::STARTED;
    rewardedAd->Show();
    auto showing = [this] { return rewardStatus == RewardStatus::STARTED; };
    co_await Engine::WaitWhile(showing);
    // Only the run that called Show gets here, so a video played on load is logged once and not
    // again by the run that waited for it.
    Tracking::LogOnScreen("i_ad_reward", {Utils::EnumCommon::ToString(placement)});
}

// ---- interstitial -----------------------------------------------------------------------------

void AdsAssistantS::RequestInterstitial(bool showNow) {
    if (!Online()) return;
    bInterstitialShowNow = showNow;
    // The one being loaded serves this request too.
    if (interstitialLoading_) return;
    Engine::Ref<AdsAssistantS> self(this);
    Engine::FullScreenAdEvents events;
    events.loaded = [self] {
        if (self) self->OnInterstitialLoaded();
    };
    events.failedToLoad = [self](const std::string& why) {
        if (!self) return;
        // Clearing the flag lets a later request start a new load; nothing retries from here.
        self->interstitialLoading_ = false;
        Engine::Log::Info("interstitial: " + why);
    };
    events.closed = [self] {
        // The closed advert is spent, so the next one starts loading straight away, without being
        // shown.
        if (self) self->RequestInterstitial(false);
    };
    interstitial = Engine::AdService::main().CreateAd(Engine::AdFormat::Interstitial, interstitialUnitId, std::move(events));
    interstitialLoading_ = true;
    interstitial->Load(CreateRequest());
}

void AdsAssistantS::OnInterstitialLoaded() {
    interstitialLoading_ = false;
    if (!bInterstitialShowNow) return;
    bInterstitialShowNow = false;
    interstitial->Show();
}

void AdsAssistantS::ShowInterstitial(Placement placement, bool showNow) {
    const UserProfile* profile = Profile();
    const int32_t blockLevel = ProjectParameters::main ? ProjectParameters::main->block_interstitial_level : 2;
    // Calls below the blocking level return before the count, so they don't bring the first
    // interstitial closer.
    if (Engine::Application::isEditor || !profile || profile->current_level < blockLevel) return;
    if (!showNow) {
        const int32_t every = ProjectParameters::main ? ProjectParameters::main->count_interstitial : 3;
        // With a count of 3, the first two calls raise it to 1 and 2 and return; the third goes
        // on. showNow skips this wait.
        if (++interstitial_count < every) return;
    }
    // Reset before the checks below, so an opportunity lost to being offline or not loaded also
    // starts a full new count.
    interstitial_count = 0;
    if (!Online()) return;
    if (!interstitial || !interstitial->IsLoaded()) {
        // This opportunity is lost; the next one may find it loaded.
        RequestInterstitial(false);
        return;
    }
    current_placement_interstitial = placement;
    interstitial->Show();
    Tracking::LogOnScreen("i_ad_interstitial", {Utils::EnumCommon::ToString(placement)});
}

// ---- banner -----------------------------------------------------------------------------------

void AdsAssistantS::ShowBanner() {
    // The view is created and loaded once; later calls only show it again. Offline with no view
    // yet, nothing is shown or logged.
    if (!bannerView) {
        if (!Online()) return;
        Engine::Ref<AdsAssistantS> self(this);
        Engine::BannerEvents events;
        events.loaded = [self] {
            if (self) self->OnBannerLoaded();
        };
        bannerView = Engine::AdService::main().CreateBanner(bannerUnitId, std::move(events));
        bannerView->Load(CreateRequest());
    }
    bannerView->Show();
    Tracking::LogEvent("i_ad_banner", {Tracking::ScreenText()});
}

void AdsAssistantS::HideBanner() {
    // The view is hidden, not released, so ShowBanner can bring it back without another load.
    if (bannerView) bannerView->Hide();
}

void AdsAssistantS::OnBannerLoaded() {
    // No banner over a level in play.
    if (SessionAssistant::main && SessionAssistant::main->isPlaying) HideBanner();
}

// ---- pause adverts ----------------------------------------------------------------------------

void AdsAssistantS::SetPauseTime() {
    UserProfile* profile = Profile();
    if (!profile) return;
    const int seconds = ProjectParameters::main ? ProjectParameters::main->cap_time_pause_ads : 60;
    // The time is stored in the profile and saved, so the pause outlasts this component.
    profile->next_pause_time_ads = Engine::DateTime::Now().AddSeconds(seconds);
    ProfileAssistant::main->SaveUserInventory();
}

bool AdsAssistantS::CapPauseTime() const {
    const UserProfile* profile = Profile();
    // False without a profile. With 60 seconds set at 12:00:00, this turns true only after
    // 12:01:00.
    return profile && profile->next_pause_time_ads < Engine::DateTime::Now();
}

}  // namespace Kestrel
