/*
 * Keeps one person of the friend picker together with the widgets that show them. FBFriendTab
 * fills each row through Set and later asks it whether it is chosen.
 */
#include "game/social/fb_friend.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/behaviour_params.h"
#include "game/social/friend_rows.h"

namespace Kestrel {

void FBFriend::Set(const std::string& id, const FBUserInfo& info, bool on) {
    key = id;
    userinfo = info;
    if (Engine::Text* name = user_name.get()) name->text = info.name;
    // Goes through SetIsOn, so the toggle's action can run; `key` and `userinfo` are already set
    // by then.
    if (Engine::Toggle* toggle = selected.get()) toggle->SetIsOn(on);
    if (Engine::Image* face = picture.get()) {
        face->preserveAspect = true;
        FriendRows::ShowPicture(face, info);
    }
}

// A hidden row does not count, even if its toggle is still on.
bool FBFriend::IsSelected() const {
    const Engine::Toggle* toggle = selected.get();
    return gameObject && gameObject->activeInHierarchy() && toggle && toggle->isOn;
}

bool FBFriend::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::Image* face = nullptr;
    Engine::Text* name = nullptr;
    Engine::Toggle* toggle = nullptr;
    if (!p.ChildComponent("picture", face) || !p.ChildComponent("name", name) || !p.ChildComponent("toggle", toggle)) return false;
    // Picture and name may be missing, as Set checks for them, but without a toggle the row could
    // not be chosen.
    if (!toggle) return p.Fail("needs a \"toggle\"");
    auto* row = element.AddComponent<FBFriend>();
    row->picture = face;
    row->user_name = name;
    row->selected = toggle;
    return true;
}

}  // namespace Kestrel
