#pragma once
// House adverts on the game's own pages: the panel "HouseAd" covers every page with the advert's
// picture, a countdown and a close control, and stays up across page changes until the
// advertising layer closes it; the panel "HouseAdBanner" is the banner strip. The adverts are
// the game's features, from config/house_ads.json:
//
//   {"adverts": [{"id": "costumes", "title": "...", "text": "...", "picture": "HouseAd_Costumes"}, ...]}
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/services/house_ad_presenter.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
class Text;
}  // namespace Engine

// The parts of the advert panel.
class HouseAdPanel : public Engine::Component {
public:
    static constexpr const char kPanel[] = "HouseAd";
    static constexpr const char kBanner[] = "HouseAdBanner";

    Engine::Ref<Engine::Image> picture;
    Engine::Ref<Engine::Text> title;
    Engine::Ref<Engine::Text> text;
    Engine::Ref<Engine::GameObject> timer;  // holds the countdown; shown while it runs
    Engine::Ref<Engine::Text> countdown;
    Engine::Ref<Engine::Text> note;  // what the player gets for watching (rewarded adverts)
    Engine::Ref<Engine::GameObject> close;

    void Fill(const Engine::HouseAdvert& advert, bool rewarded);
    void Show(int secondsLeft, bool closable);

    // {"type": "HouseAdPanel", "picture": "...", "title": "...", "text": "...", "timer": "...",
    //  "countdown": "...", "note": "...", "close": "..."}; the panel behaviour of both panels (a
    //  banner has no countdown, note or close control).
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    bool rewarded_ = false;
};

class HouseAdScreen : public Engine::Component, public Engine::HouseAdPresenter {
public:
    static inline HouseAdScreen* main = nullptr;

    std::vector<Engine::HouseAdvert> adverts;

    // Replaces the adverts from the text of config/house_ads.json; false with the reason (and the
    // adverts as they were) when it cannot be read.
    bool LoadTable(std::string_view jsonText, std::string* error = nullptr);

    std::vector<Engine::HouseAdvert> Inventory() const override { return adverts; }
    bool Open(const Engine::HouseAdvert& advert, bool rewarded, std::function<void()> closeRequested) override;
    void Progress(int secondsLeft, bool closable) override;
    void Close() override;
    bool OpenBanner(const Engine::HouseAdvert& advert) override;
    void CloseBanner() override;
    bool open() const { return open_; }

    // The close control was pressed.
    void RequestClose();

    void Awake() override;
    void OnDestroy() override;

private:
    std::function<void()> closeRequested_;
    bool open_ = false;
    HouseAdPanel* Panel(const char* name) const;
    bool Put(const char* name, const Engine::HouseAdvert& advert, bool rewarded);
    void TakeDown(const char* name);
};

}  // namespace Kestrel
