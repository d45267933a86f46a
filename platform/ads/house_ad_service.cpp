/*
 * Serves full-screen adverts and banners from the presenter's inventory, with timing driven by
 * Poll. The service and its adverts share one Core, which holds the event queue, the advert
 * rotation and the single full-screen and banner slots. A load queues an answer that picks an
 * advert; Show then claims the slot, and Progress counts the time down until a close request is
 * accepted. Reward, close and show-failure notices go through the queue, so the game hears of them
 * from a Poll and not from inside Show or a presenter callback.
 */
#include "platform/ads/house_ad_service.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/services/house_ad_presenter.h"
#include "platform/ads/ad_event_queue.h"

namespace Kestrel::Platform {

using Engine::HouseAdPresenter;
using Engine::HouseAdvert;

HouseAdOptions HouseAdOptions::Short() {
    HouseAdOptions o;
    o.loadSeconds = 0.2;
    o.rewardedSeconds = 3;
    o.interstitialSeconds = 1;
    return o;
}

HouseAdOptions HouseAdOptions::FromEnvironment() {
    const char* v = std::getenv("PLUMTIDE_SHORT_ADS");
    const std::string_view value = v ? v : "";
    return value.empty() || value == "0" ? HouseAdOptions{} : Short();
}

// Owned jointly by the service and its adverts, so an advert that outlives the service still has a
// valid Core to work on.
struct HouseAdService::Core {
    HouseAdOptions options;
    AdEventQueue queue;
    std::vector<std::string> processing;
    bool initialized = false;
    size_t rotation = 0;
    // Starts at 1 because 0 marks an empty slot; full-screen adverts and banners draw from the
    // same counter.
    uint64_t nextId = 1;

    // The full-screen advert on screen (id 0: none).
    struct Screen {
        uint64_t id = 0;
        bool rewarded = false;
        double left = 0;
        bool earned = false;
        bool mutedBefore = false;
        Engine::FullScreenAdEvents events;
        // Tied to the advert's lifetime: notices queued with it are dropped once the advert is
        // destroyed.
        std::weak_ptr<const void> alive;
    } screen;
    uint64_t banner = 0;  // the banner on screen

    // The next advert to serve, turn about; false with the reason when there is none to serve.
    bool PickAdvert(HouseAdvert& out, std::string& why) {
        if (Engine::Application::internetReachability() == Engine::NetworkReachability::NotReachable) {
            why = "no network";
            return false;
        }
        HouseAdPresenter* presenter = HouseAdPresenter::current();
        const std::vector<HouseAdvert> inventory = presenter ? presenter->Inventory() : std::vector<HouseAdvert>{};
        if (inventory.empty()) {
            why = "no advert to show";
            return false;
        }
        // The counter is shared by all formats and moves only when an advert is served: with three
        // in the inventory the picks run 0, 1, 2, 0. The modulo also keeps the index valid if the
        // inventory changes size.
        out = inventory[rotation++ % inventory.size()];
        return true;
    }

    // Takes the advert off the screen and gives the sound back; its notifications are the caller's.
    void EndScreen() {
        if (HouseAdPresenter* presenter = HouseAdPresenter::current()) presenter->Close();
        // The earlier mute state has to be read before the reset below wipes it.
        Engine::Audio::SetMuted(screen.mutedBefore);
        screen = {};
    }

    // The handler and its owner are copied first, since EndScreen clears the whole screen record.
    void Closed() {
        auto closed = screen.events.closed;
        auto alive = screen.alive;
        EndScreen();
        if (closed) queue.After(0, alive, closed);
    }

    // A rewarded advert may be closed at any moment, at the cost of a reward not yet earned; an
    // interstitial holds the player until its time is up.
    bool Closable() const { return screen.rewarded || screen.left <= 0; }

    void RequestClose(uint64_t id) {
        // The id check ignores a late request from an advert that has since left the screen, even
        // if another has taken its place.
        if (screen.id == 0 || screen.id != id || !Closable()) return;
        Closed();
    }

    void Progress(double seconds) {
        if (screen.id == 0) return;
        HouseAdPresenter* presenter = HouseAdPresenter::current();
        if (!presenter) {
            // The pages that showed it have gone: the advert ends unwatched.
            Closed();
            return;
        }
        screen.left = std::max(0.0, screen.left - seconds);
        // The earned flag limits the reward to one notice, as this branch is reached again on
        // every poll while the finished advert stays up. The advert does not close itself; it
        // waits for a close request, so the reward is queued ahead of the close notice.
        if (screen.left <= 0 && screen.rewarded && !screen.earned) {
            screen.earned = true;
            if (auto earned = screen.events.earnedReward) queue.After(0, screen.alive, earned);
        }
        // Rounds up so that 1.4 s left shows as 2; the small subtraction stops a drifted 2.0000001
        // from showing as 3.
        presenter->Progress(static_cast<int>(std::ceil(screen.left - 1e-6)), Closable());
    }
};

namespace {
using Core = HouseAdService::Core;

class HouseFullScreenAd final : public Engine::FullScreenAd {
public:
    HouseFullScreenAd(std::shared_ptr<Core> core, Engine::AdFormat format, Engine::FullScreenAdEvents events)
        : core_(std::move(core)), rewarded_(format == Engine::AdFormat::Rewarded), events_(std::move(events)),
          id_(core_->nextId++) {}

    ~HouseFullScreenAd() override {
        // Gone while on screen: nobody is left to tell.
        if (core_->screen.id == id_) core_->EndScreen();
    }

    void Load(const Engine::AdRequest&) override {
        // Nothing leaves the Shown state, so after a show attempt gets this far the object ignores
        // further loads and a new one has to be created.
        if (state_ == State::Shown) return;
        state_ = State::Loading;
        // Numbers the loads so that only the latest answers: if a second load starts before the
        // first is due, the first callback finds 1 against 2 and does nothing.
        const uint64_t attempt = ++attempt_;
        core_->queue.After(core_->options.loadSeconds, alive_, [this, attempt] {
            if (attempt == attempt_) Answer();
        });
    }

    bool IsLoaded() const override { return state_ == State::Loaded; }

    void Show() override {
        if (state_ != State::Loaded) return FailToShow("not loaded");
        if (core_->screen.id != 0) return FailToShow("another advert is on screen");
        state_ = State::Shown;  // an advert is shown once, whether or not it makes it onto the screen
        HouseAdPresenter* presenter = HouseAdPresenter::current();
        std::weak_ptr<Core> weak = core_;
        const uint64_t id = id_;
        // Captures a weak Core and the id instead of this, because the presenter may keep the
        // callback longer than the advert or the service lives.
        auto closeRequested = [weak, id] {
            if (std::shared_ptr<Core> core = weak.lock()) core->RequestClose(id);
        };
        // The slot is still empty during Open, so a close request made from inside it is ignored.
        if (!presenter || !presenter->Open(advert_, rewarded_, closeRequested)) return FailToShow("cannot be shown now");
        Core::Screen& s = core_->screen;
        s.id = id_;
        s.rewarded = rewarded_;
        s.left = rewarded_ ? core_->options.rewardedSeconds : core_->options.interstitialSeconds;
        s.earned = false;
        // Must be read before the sound is muted below, or closing the advert would leave the game
        // silent.
        s.mutedBefore = Engine::Audio::muted();
        s.events = events_;
        s.alive = alive_;
        Engine::Audio::SetMuted(true);
        // Shows the starting countdown and close state at once instead of on the next poll.
        core_->Progress(0);
    }

private:
    enum class State { Idle, Loading, Loaded, Failed, Shown };

    void Answer() {
        std::string why;
        if (!core_->PickAdvert(advert_, why)) {
            state_ = State::Failed;
            if (auto failed = events_.failedToLoad) failed(why);
            return;
        }
        state_ = State::Loaded;
        // The state is set beforehand so the handler can call Show straight away. The handler is
        // copied and called last because it may destroy this advert.
        if (auto loaded = events_.loaded) loaded();
    }

    void FailToShow(std::string why) {
        if (auto failed = events_.failedToShow) core_->queue.After(0, alive_, [failed, why] { failed(why); });
    }

    std::shared_ptr<Core> core_;
    bool rewarded_;
    Engine::FullScreenAdEvents events_;
    uint64_t id_;
    // The number is never read; the pointer exists so that queued callbacks, which capture this,
    // expire with the advert.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    State state_ = State::Idle;
    uint64_t attempt_ = 0;
    HouseAdvert advert_;
};

// Goes up only once it is both wanted and loaded, in whichever order the two happen.
class HouseBanner final : public Engine::BannerAd {
public:
    HouseBanner(std::shared_ptr<Core> core, Engine::BannerEvents events)
        : core_(std::move(core)), events_(std::move(events)), id_(core_->nextId++) {}
    ~HouseBanner() override { TakeDown(); }

    void Load(const Engine::AdRequest&) override {
        loaded_ = false;
        const uint64_t attempt = ++attempt_;
        core_->queue.After(core_->options.loadSeconds, alive_, [this, attempt] {
            if (attempt == attempt_) Answer();
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        wanted_ = true;
        if (loaded_) PutUp();
    }
    void Hide() override {
        wanted_ = false;
        TakeDown();
    }

private:
    void Answer() {
        std::string why;
        if (!core_->PickAdvert(advert_, why)) {
            if (auto failed = events_.failedToLoad) failed(why);
            return;
        }
        loaded_ = true;
        if (wanted_) PutUp();
        // Comes last, on a copy, since the handler may destroy the banner.
        if (auto loaded = events_.loaded) loaded();
    }
    void PutUp() {
        // Already holding the slot, so the presenter is not asked to open it again.
        if (core_->banner == id_) return;
        HouseAdPresenter* presenter = HouseAdPresenter::current();
        if (presenter && presenter->OpenBanner(advert_)) core_->banner = id_;
    }
    void TakeDown() {
        // If another banner has taken the slot since, hiding or destroying this one must not close
        // the newer one.
        if (core_->banner != id_) return;
        core_->banner = 0;
        if (HouseAdPresenter* presenter = HouseAdPresenter::current()) presenter->CloseBanner();
    }

    std::shared_ptr<Core> core_;
    Engine::BannerEvents events_;
    uint64_t id_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    uint64_t attempt_ = 0;
    bool loaded_ = false;
    bool wanted_ = false;
    HouseAdvert advert_;
};
}  // namespace

HouseAdService::HouseAdService(HouseAdOptions options) : core_(std::make_shared<Core>()) { core_->options = options; }

HouseAdService::~HouseAdService() {
    // Adverts may keep the Core alive after this, so the screen is cleared and the sound restored
    // here; no close notice is sent.
    if (core_->screen.id != 0) core_->EndScreen();
}

void HouseAdService::SetDataProcessingOptions(std::vector<std::string> options) { core_->processing = std::move(options); }

void HouseAdService::Initialize() {
    if (core_->initialized) return;
    core_->initialized = true;
    char line[96];
    std::snprintf(line, sizeof line, "house adverts: rewarded %.0f s, interstitial %.0f s", core_->options.rewardedSeconds,
                  core_->options.interstitialSeconds);
    Engine::Log::Info(line);
}

// The unit id is ignored: every format draws on the same inventory.
std::unique_ptr<Engine::FullScreenAd> HouseAdService::CreateAd(Engine::AdFormat format, const std::string&,
                                                               Engine::FullScreenAdEvents events) {
    return std::make_unique<HouseFullScreenAd>(core_, format, std::move(events));
}

std::unique_ptr<Engine::BannerAd> HouseAdService::CreateBanner(const std::string&, Engine::BannerEvents events) {
    return std::make_unique<HouseBanner>(core_, std::move(events));
}

void HouseAdService::Poll(double seconds) {
    // Progress goes first so that a reward it queues with no delay is delivered by the Advance
    // below, in the same poll. A 3 s advert polled once a second is rewarded on the third poll.
    core_->Progress(seconds);
    core_->queue.Advance(seconds);
}

bool HouseAdService::Showing() const { return core_->screen.id != 0; }
const HouseAdOptions& HouseAdService::options() const { return core_->options; }
const std::vector<std::string>& HouseAdService::dataProcessingOptions() const { return core_->processing; }
bool HouseAdService::initialized() const { return core_->initialized; }

}  // namespace Kestrel::Platform
