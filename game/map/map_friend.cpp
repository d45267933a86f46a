#include "game/map/map_friend.h"

#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/time.h"
#include "game/map/level_map.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"

namespace Kestrel {
namespace {
constexpr float kCostumeSeconds = 3;
}

void MapFriend::Show() {
    const bool me = key == SocialAssistant::GetFbId();
    if (Engine::GameObject* frame = bg_me.get()) frame->SetActive(me);
    if (Engine::GameObject* frame = bg_friend.get()) frame->SetActive(!me);
    // Without a picture of the person the silhouette stands in.
    if (Engine::SpriteRenderer* face = picture.get(); face && LevelMap::layout) face->sprite = LevelMap::layout->icons.silhouette;

    costumes.clear();
    if (me)
        if (const ProfileAssistant* profile = ProfileAssistant::main; profile && profile->local_profile)
            for (const auto& [id, end] : profile->local_profile->costume) costumes.push_back(id);
    update = me && !costumes.empty();
    loopCostume = 0;
    lastTime = Engine::Time::unscaledTime;
    ShowCostume();
}

void MapFriend::SetSortingOrder(int order) {
    std::vector<Engine::Renderer*> parts;
    gameObject->GetComponentsInChildren(parts, true);
    for (Engine::Renderer* r : parts) {
        // The picture first, the frame's rim over it, costumes over both.
        const std::string& name = r->gameObject->name;
        r->sortingOrder = order + (name == "Picture" ? 0 : name == "Frame" ? 1 : 2);
    }
}

void MapFriend::ShowCostume() {
    Engine::Transform* tab = costumesTab.get();
    if (!tab) return;
    for (int i = 0; i < tab->childCount(); ++i) {
        Engine::GameObject* child = tab->GetChild(i)->gameObject;
        child->SetActive(update && loopCostume < costumes.size() && child->name == costumes[loopCostume]);
    }
}

void MapFriend::Update() {
    if (!update || costumes.empty()) return;
    if (Engine::Time::unscaledTime - lastTime < kCostumeSeconds) return;
    lastTime = Engine::Time::unscaledTime;
    loopCostume = (loopCostume + 1) % costumes.size();
    ShowCostume();
}

}  // namespace Kestrel
