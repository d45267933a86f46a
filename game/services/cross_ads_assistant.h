#pragma once
// The cross promotion: the other games the remote configuration lists under "OneLink", shown one
// at a time on the "MoreGames" panel, their pictures kept as JPEG files in the cache folder so
// that each is downloaded once.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class Image;
}

class CrossAdsAssistant : public Engine::Component {
public:
    struct CrossAds {
        std::string title;
        std::string imgUrl;
        std::string link;
    };

    static inline CrossAdsAssistant* main = nullptr;

    Engine::Ref<Engine::Image> crossAdsImage;
    int32_t cross_rotation = -1;
    std::vector<CrossAds> crossAds;

    // Appends the entries of the remote configuration's promotion text; anything else is skipped.
    void GenerateCrossAds(const std::string& text);
    // Moves to the next entry (or a random one) and shows its picture once it is there; a picture
    // that cannot be had leaves the one shown before.
    Engine::RoutineHandle LoadCrossAds(bool random);
    Engine::Routine OnLoadCrossAds(bool random);
    bool IsLoading() const { return loading_ && !loading_.done(); }
    // The entry shown, or none.
    const CrossAds* Current() const;
    // Opens the shown entry's link.
    void ConnectInnerAd();

    // The cache file of an entry: its title made into a plain file name (letters, digits, '-'
    // and '_'; anything else changes it and adds a hash of the whole title, so that two titles
    // never share a file) with ".jpg".
    static std::string CacheFileName(std::string_view title);
    static std::string CachePath(std::string_view title);

    void Awake() override;
    void OnDestroy() override;

private:
    void Show(const std::string& picture);

    Engine::RoutineHandle loading_;
    std::map<std::string, std::string> pictures_;  // title -> picture name, decoded once a run
    // Not the game's generator: a seeded run plays the same whatever the promotions do.
    std::minstd_rand pick_{std::random_device{}()};
};

}  // namespace Kestrel
