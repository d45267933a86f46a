#pragma once
// One counter on the achievements page: its icon, the stars of the tiers claimed, the title and
// description, the progress towards the next tier, its coins and the claim button, or the stamp
// once the ladder is complete.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel::Engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace Kestrel::Engine

namespace Kestrel {

class Achievements : public Engine::Component {
public:
    std::string achType;  // the counter shown
    Engine::Ref<Engine::Transform> icons;    // one child per counter, named by it
    Engine::Ref<Engine::Button> bntClaim;
    std::vector<std::string> bntImages = {"UIButtonGreen", "UIButtonGrey"};  // claimable, not
    Engine::Ref<Engine::GameObject> imgGreat;  // the stamp of a completed ladder
    Engine::Ref<Engine::Transform> starsOn;    // the first GetStarCount children show
    Engine::Ref<Engine::Text> title;
    Engine::Ref<Engine::Text> desc;
    Engine::Ref<Engine::Image> bar;
    Engine::Ref<Engine::Text> text;   // "{0}/{1}"
    Engine::Ref<Engine::Text> coins;  // the tier's coins

    void OnEnable() override { Refresh(); }
    void Refresh();
    // Pays the tier's coins and moves the counter to its next tier.
    void PressClaim();

    // {"type": "Achievements", "achType": "game_win"}: the entry's parts are made inside the
    // element, laid out for a row of about 640 x 170.
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);
};

}  // namespace Kestrel
