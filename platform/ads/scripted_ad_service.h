#pragma once
// An advertising network for tests: every load of a format takes the next scripted outcome, and
// the calls the game made are kept for the test to read. Nothing is drawn.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ad_service.h"
#include "platform/ads/ad_event_queue.h"

namespace Kestrel::Platform {

class ScriptedAdService final : public Engine::AdService {
public:
    enum class Outcome {
        Rewarded,     // loads; shown, it runs to its end (a rewarded one earns its reward) and closes
        ClosedEarly,  // loads; shown, the player closes it half way, before any reward
        FailToLoad,
        FailToShow,   // loads, but cannot be shown
    };

    // The outcomes of the next loads of each format, in turn; `otherwise` once a list is used up.
    std::deque<Outcome> rewardedScript;
    std::deque<Outcome> interstitialScript;
    Outcome otherwise = Outcome::Rewarded;
    double loadSeconds = 0;  // 0: a load answers on the next poll
    double showSeconds = 2;  // how long a shown advert stays up when it runs to its end
    bool bannersLoad = true;

    struct Request {
        bool banner = false;
        Engine::AdFormat format = Engine::AdFormat::Rewarded;
        Engine::AdRequest request;
    };
    std::vector<Request> requests;  // every load, in order
    int shown = 0;                  // full-screen adverts that went on screen
    std::vector<std::string> processing;
    bool initialized = false;
    bool bannerOnScreen = false;
    bool isAvailable = true;

    bool available() const override { return isAvailable; }
    void SetDataProcessingOptions(std::vector<std::string> options) override { processing = std::move(options); }
    void Initialize() override { initialized = true; }
    std::unique_ptr<Engine::FullScreenAd> CreateAd(Engine::AdFormat format, const std::string& unitId,
                                                   Engine::FullScreenAdEvents events) override;
    std::unique_ptr<Engine::BannerAd> CreateBanner(const std::string& unitId, Engine::BannerEvents events) override;
    void Poll(double seconds) override { queue_.Advance(seconds); }
    bool Showing() const override { return onScreen_ > 0; }

    // Requests of one kind, in order.
    std::vector<Request> RequestsOf(Engine::AdFormat format) const;

private:
    friend class ScriptedFullScreenAd;
    friend class ScriptedBanner;
    AdEventQueue queue_;
    int onScreen_ = 0;
    Outcome Next(Engine::AdFormat format);
};

}  // namespace Kestrel::Platform
