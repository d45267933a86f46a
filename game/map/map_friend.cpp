/*
 * Shows one person's icon on the map, with a separate frame for the player and for friends. Show
 * fills the list of costumes the player may wear and decides whether they rotate. Update then
 * advances the rotation and ShowCostume makes one child visible to match. The update flag, the
 * list and its index belong together and are reset by Show.
 */
#include "game/map/map_friend.h"

#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/time.h"
#include "game/map/level_map.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"
#include "game/social/friend_rows.h"

namespace Kestrel {
namespace {
constexpr float kCostumeSeconds = 3;
}

void MapFriend::Show() {
    const bool me = key == SocialAssistant::GetFbId();
    if (Engine::GameObject* frame = bg_me.get()) frame->SetActive(me);
    if (Engine::GameObject* frame = bg_friend.get()) frame->SetActive(!me);
    // The silhouette stands in until the person's picture has arrived.
    if (Engine::SpriteRenderer* face = picture.get(); face && LevelMap::layout) face->sprite = LevelMap::layout->icons.silhouette;
    FriendRows::ShowPicture(picture.get(), userinfo);

    costumes.clear();
    const ProfileAssistant* profile = ProfileAssistant::main;
    if (me && profile && profile->local_profile)
        if (Engine::Transform* tab = costumesTab.get())
            for (int i = 0; i < tab->childCount(); ++i) {
                Engine::GameObject* costume = tab->GetChild(i)->gameObject;
                const bool running = profile->local_profile->AvailableCostume(costume->name);
                costume->SetActive(running);
                if (running) costumes.push_back(costume->name);
            }
    if (Engine::Transform* tab = costumesTab.get()) tab->gameObject->SetActive(me);
    // Friends, and a player with no available costume, do not rotate.
    update = me && !costumes.empty();
    loopCostume = 0;
    // The first turn comes at once: with several costumes the second one shows first.
    lastTime = Engine::Time::unscaledTime - kCostumeSeconds;
    // With costumes A, B and C the index goes from 0 to 1 at once, so B shows, then C, then A.
    // With one costume it wraps to 0. The other branch hides the children.
    if (update) Update();
    else ShowCostume();
}

// An icon takes up three orders: from 10, the frame gets 10, the picture 11 and the rest 12. Icons
// that overlap need bases at least three apart.
void MapFriend::SetSortingLayer(int order) {
    std::vector<Engine::Renderer*> parts;
    gameObject->GetComponentsInChildren(parts, true);
    for (Engine::Renderer* r : parts) {
        const std::string& name = r->gameObject->name;
        r->sortingOrder = order + (name == "Frame" ? 0 : name == "Picture" ? 1 : 2);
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
    // Unscaled time keeps the costumes turning while game time is paused.
    if (Engine::Time::unscaledTime - lastTime < kCostumeSeconds) return;
    lastTime = Engine::Time::unscaledTime;
    loopCostume = (loopCostume + 1) % costumes.size();
    ShowCostume();
}

}  // namespace Kestrel
