/*
 * Plays out adverts from a script, without drawing, so that a test can steer results and read back
 * what the game asked for. Each full-screen load records its request and takes an outcome, which
 * decides how the load and the following Show end. Answers travel through the service's queue and
 * arrive during Poll, while counters and flags on the service track what is on screen.
 */
#include "platform/ads/scripted_ad_service.h"

namespace Kestrel::Platform {

// Keeps a plain reference to the service, so the service has to outlive the advert.
class ScriptedFullScreenAd final : public Engine::FullScreenAd {
public:
    using Outcome = ScriptedAdService::Outcome;

    ScriptedFullScreenAd(ScriptedAdService& service, Engine::AdFormat format, Engine::FullScreenAdEvents events)
        : service_(service), format_(format), events_(std::move(events)) {}
    ~ScriptedFullScreenAd() override {
        // Destroying the advert also drops its queued close, so the count is given back here;
        // otherwise Showing() would stay true.
        if (onScreen_) --service_.onScreen_;
    }

    void Load(const Engine::AdRequest& request) override {
        service_.requests.push_back({false, format_, request});
        // Taken when the load is requested, not when it answers, so the script follows the order
        // of the Load calls.
        outcome_ = service_.Next(format_);
        loaded_ = false;
        Later(service_.loadSeconds, [this] {
            if (outcome_ == Outcome::FailToLoad) return Tell(events_.failedToLoad, "scripted load failure");
            loaded_ = true;
            if (auto loaded = events_.loaded) loaded();
        });
    }
    bool IsLoaded() const override { return loaded_; }

    void Show() override {
        if (!loaded_) return Later(0, [this] { Tell(events_.failedToShow, "not loaded"); });
        // One load allows one Show, and a scripted show failure uses it up too.
        loaded_ = false;
        if (outcome_ == Outcome::FailToShow) return Later(0, [this] { Tell(events_.failedToShow, "scripted show failure"); });
        ++service_.shown;
        ++service_.onScreen_;
        onScreen_ = true;
        // Captured by value, so a new Load that changes outcome_ does not alter the showing in
        // progress. With showSeconds at 2, an early close comes after 1 s.
        const bool early = outcome_ == Outcome::ClosedEarly;
        Later(early ? service_.showSeconds / 2 : service_.showSeconds, [this, early] {
            if (format_ == Engine::AdFormat::Rewarded && !early) {
                // A local copy, because alive_ itself cannot be read once the handler has
                // destroyed the advert. In that case the destructor has already lowered the count.
                std::weak_ptr<const int> alive = alive_;
                if (auto earned = events_.earnedReward) earned();
                // The reward's handler may have let this advert go.
                if (alive.expired()) return;
            }
            // Lowered before the handler runs, so a handler that asks Showing() no longer finds
            // this advert counted.
            --service_.onScreen_;
            onScreen_ = false;
            if (auto closed = events_.closed) closed();
        });
    }

private:
    void Later(double seconds, std::function<void()> run) { service_.queue_.After(seconds, alive_, std::move(run)); }
    void Tell(const std::function<void(const std::string&)>& f, const char* why) {
        if (f) f(why);
    }

    ScriptedAdService& service_;
    Engine::AdFormat format_;
    Engine::FullScreenAdEvents events_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    Outcome outcome_ = Outcome::Rewarded;
    bool loaded_ = false;
    bool onScreen_ = false;
};

class ScriptedBanner final : public Engine::BannerAd {
public:
    ScriptedBanner(ScriptedAdService& service, Engine::BannerEvents events) : service_(service), events_(std::move(events)) {}
    ~ScriptedBanner() override { Hide(); }

    void Load(const Engine::AdRequest& request) override {
        // The format is only a filler here; the banner flag keeps this entry out of RequestsOf.
        service_.requests.push_back({true, Engine::AdFormat::Interstitial, request});
        service_.queue_.After(service_.loadSeconds, alive_, [this] {
            // Read when the answer is due, so a test can still change it after the load was
            // requested.
            if (!service_.bannersLoad) {
                if (auto failed = events_.failedToLoad) failed("scripted load failure");
                return;
            }
            loaded_ = true;
            if (wanted_) service_.bannerOnScreen = true;
            if (auto loaded = events_.loaded) loaded();
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        wanted_ = true;
        if (loaded_) service_.bannerOnScreen = true;
    }
    void Hide() override {
        // Tests wanted_ before clearing it, so a banner that never went up leaves the shared flag
        // alone.
        if (wanted_ && loaded_) service_.bannerOnScreen = false;
        wanted_ = false;
    }

private:
    ScriptedAdService& service_;
    Engine::BannerEvents events_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    bool loaded_ = false;
    bool wanted_ = false;
};

std::unique_ptr<Engine::FullScreenAd> ScriptedAdService::CreateAd(Engine::AdFormat format, const std::string&,
                                                                  Engine::FullScreenAdEvents events) {
    return std::make_unique<ScriptedFullScreenAd>(*this, format, std::move(events));
}

std::unique_ptr<Engine::BannerAd> ScriptedAdService::CreateBanner(const std::string&, Engine::BannerEvents events) {
    return std::make_unique<ScriptedBanner>(*this, std::move(events));
}

std::vector<ScriptedAdService::Request> ScriptedAdService::RequestsOf(Engine::AdFormat format) const {
    std::vector<Request> out;
    for (const Request& r : requests)
        if (!r.banner && r.format == format) out.push_back(r);
    return out;
}

// Formats other than Rewarded use the interstitial list. With one FailToLoad listed, the first
// load fails and later ones get `otherwise`.
ScriptedAdService::Outcome ScriptedAdService::Next(Engine::AdFormat format) {
    std::deque<Outcome>& script = format == Engine::AdFormat::Rewarded ? rewardedScript : interstitialScript;
    if (script.empty()) return otherwise;
    Outcome o = script.front();
    script.pop_front();
    return o;
}

}  // namespace Kestrel::Platform
