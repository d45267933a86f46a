/*
 * Shows a start booster button as locked or open for the current level. Start gathers the button's
 * parts and then calls Refresh, which also runs on each enabling.
 */
#include "game/pieces/boosters/su_booster_locker.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/board/level_profile.h"
#include "game/pieces/boosters/su_booster_button.h"

namespace Kestrel {

void SUBoosterLocker::Start() {
    if (Engine::Transform* t = transform->Find("Icon")) icon = t->gameObject->GetComponent<Engine::Image>();
    // Must be read before the first Refresh, which may put the lock's sprite in its place.
    if (Engine::Image* i = icon.get()) unlockedIcon = i->sprite;
    button = GetComponent<Engine::Button>();
    sub = GetComponent<SUBoosterButton>();
    if (Engine::Transform* t = transform->Find("Selected")) selected = t->gameObject;
    if (Engine::Transform* t = transform->Find("Unselected")) unselected = t->gameObject;
    Refresh();
}

void SUBoosterLocker::OnEnable() { Refresh(); }

void SUBoosterLocker::Refresh() {
    Engine::Image* image = icon.get();
    // OnEnable can run before Start has found the icon. Nothing changes then, and the Refresh at
    // the end of Start does the work.
    if (!image) return;
    const int level = LevelProfile::main ? LevelProfile::main->level : 0;
    // With unlockFrom 5, level 4 is locked and level 5 is open. Without a level profile the level
    // counts as 0.
    locked_ = level < unlockFrom;
    image->sprite = locked_ ? lockedIcon : unlockedIcon;
    SUBoosterButton* booster = sub.get();
    // Un-equipped directly: a click on a booster the player holds none of would open the shop.
    if (locked_ && booster && booster->equiped()) booster->Unequip();
    if (Engine::Button* b = button.get()) b->SetEnabled(!locked_);
    const bool equipped = booster && booster->equiped();
    if (Engine::GameObject* go = selected.get()) go->SetActive(!locked_ && equipped);
    if (Engine::GameObject* go = unselected.get()) go->SetActive(!locked_ && !equipped);
}

}  // namespace Kestrel
