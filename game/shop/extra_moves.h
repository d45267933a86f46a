#pragma once
// The offer of more moves on the pages that end a level: a video button while a rewarded video
// is ready, the settings allow it (on_move_video) and none was watched for moves in this level,
// and a coins button when the settings allow it (on_move_extra), showing what the next moves
// cost. Only while the level is still in play: the offers act on nothing once it has ended.
#include <cstdint>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class ExtraMoves : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> videoButton;
    Engine::Ref<Engine::GameObject> coinsButton;
    Engine::Ref<Engine::Text> price;  // coins the next moves cost
    Engine::Ref<Engine::Text> moves;  // moves they bring, as "+5 moves"

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Refresh();

    // {"type": "ExtraMoves", "video": "Video", "coins": "Coins", "price": "Coins/Price", "moves": "Coins/Moves"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    uint64_t availabilityToken_ = 0;
};

}  // namespace Kestrel
