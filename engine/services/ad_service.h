#pragma once
// The advertising network as the game sees it: full-screen adverts (rewarded videos and
// interstitials), each loaded once and then shown once, and banners.
//
// Every notification reaches the game from Poll, which the game calls once per frame on the main
// thread; none arrives from inside Load or Show, so a handler may replace the advert it belongs
// to. Notifications of an advert that has been destroyed are dropped.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestrel::Engine {

struct AdRequest {
    // Named options sent with the request, in order ("max_ad_content_rating" → "MA").
    std::vector<std::pair<std::string, std::string>> extras;
    // Devices that receive test adverts only.
    std::vector<std::string> testDevices;
    // The value of one extra, or "" when it is not set.
    std::string Extra(const std::string& key) const;
};

enum class AdFormat { Rewarded, Interstitial };

struct FullScreenAdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& why)> failedToLoad;
    std::function<void(const std::string& why)> failedToShow;
    std::function<void()> earnedReward;  // rewarded adverts: watched long enough for the reward
    std::function<void()> closed;
};

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual void Load(const AdRequest& request) = 0;
    // Loaded and not shown yet.
    virtual bool IsLoaded() const = 0;
    // An advert that is not loaded, or cannot be shown now, reports failedToShow.
    virtual void Show() = 0;
};

struct BannerEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& why)> failedToLoad;
};

class BannerAd {
public:
    virtual ~BannerAd() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // A banner shown before it has loaded appears once it has.
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class AdService {
public:
    virtual ~AdService() = default;

    // False when this machine has no advertising network; nothing is asked of it then.
    virtual bool available() const = 0;
    // Data-processing options the network must apply to every request ("LDU"); before Initialize.
    virtual void SetDataProcessingOptions(std::vector<std::string> options) = 0;
    virtual void Initialize() = 0;
    virtual std::unique_ptr<FullScreenAd> CreateAd(AdFormat format, const std::string& unitId, FullScreenAdEvents events) = 0;
    virtual std::unique_ptr<BannerAd> CreateBanner(const std::string& unitId, BannerEvents events) = 0;
    // Delivers the notifications that are due; `seconds` of real time passed since the last call.
    virtual void Poll(double seconds) = 0;
    // A full-screen advert covers the game.
    virtual bool Showing() const = 0;

    // The installed service, or a stand-in without adverts: every load fails (and says so once).
    static AdService& main();
    static void Install(AdService* service);  // not owned; nullptr uninstalls
};

}  // namespace Kestrel::Engine
