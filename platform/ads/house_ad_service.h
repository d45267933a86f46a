#pragma once
// The desktop's advertising network: it serves adverts of our own (the game's features), drawn by
// the game through the installed house-advert presenter. A request answers after a short while
// and fails without a network or without anything to show; a rewarded advert earns its reward
// once it has run its time, and closing it earlier earns nothing; an interstitial can be closed
// once it has run. The game's sound is muted while a full-screen advert is up.
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ad_service.h"

namespace Kestrel::Platform {

struct HouseAdOptions {
    double loadSeconds = 0.8;
    double rewardedSeconds = 15;
    double interstitialSeconds = 5;

    // Adverts of a few seconds, for trying the game's adverts out.
    static HouseAdOptions Short();
    // Short() when PLUMTIDE_SHORT_ADS is set to anything but "0" or "", else the defaults.
    static HouseAdOptions FromEnvironment();
};

class HouseAdService final : public Engine::AdService {
public:
    explicit HouseAdService(HouseAdOptions options = {});
    ~HouseAdService() override;
    HouseAdService(const HouseAdService&) = delete;
    HouseAdService& operator=(const HouseAdService&) = delete;

    bool available() const override { return true; }
    void SetDataProcessingOptions(std::vector<std::string> options) override;
    void Initialize() override;
    std::unique_ptr<Engine::FullScreenAd> CreateAd(Engine::AdFormat format, const std::string& unitId,
                                                   Engine::FullScreenAdEvents events) override;
    std::unique_ptr<Engine::BannerAd> CreateBanner(const std::string& unitId, Engine::BannerEvents events) override;
    void Poll(double seconds) override;
    bool Showing() const override;

    const HouseAdOptions& options() const;
    const std::vector<std::string>& dataProcessingOptions() const;
    bool initialized() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace Kestrel::Platform
