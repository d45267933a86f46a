#pragma once
// The "MoreGames" panel: each time it is shown it moves on to the next promoted game and shows
// its picture, with a loading mark until the picture is there; with nothing to promote it says
// so instead.
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
class Text;
}  // namespace Engine

class CrossAdsPanel : public Engine::Component {
public:
    Engine::Ref<Engine::Image> image;
    Engine::Ref<Engine::GameObject> loading;
    Engine::Ref<Engine::Text> title;
    Engine::Ref<Engine::GameObject> empty;
    Engine::Ref<Engine::GameObject> play;

    void OnEnable() override;
    void Update() override;

    // {"type": "CrossAdsPanel", "image": "Picture", "loading": "Loading", "title": "Name",
    //  "empty": "Empty", "play": "Play"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    void ShowState();
};

}  // namespace Kestrel
