/*
 * Awake pairs each button object with each limit in its mask, and OnEnable uses those pairs to
 * show the buttons that match the level.
 */
#include "game/pieces/boosters/booster_list.h"

#include "engine/game_object.h"
#include "game/pieces/boosters/booster_button.h"

namespace Kestrel {

void BoosterList::Awake() {
    for (Engine::Transform* child : transform->children())
        if (const BoosterButton* button = child->gameObject->GetComponent<BoosterButton>())
            for (Limitation l : button->limitationMask) limitationPairs.emplace_back(l, child->gameObject);
}

void BoosterList::OnEnable() {
    const LevelProfile* level = LevelProfile::main.get();
    if (!level) return;
    // Everything is hidden first because a button with two limits has two pairs, and the one that
    // does not match must not hide it again.
    for (Engine::Transform* child : transform->children()) child->gameObject->SetActive(false);
    for (const auto& [limitation, ref] : limitationPairs)
        if (Engine::GameObject* go = ref.get(); go && limitation == level->limitation) go->SetActive(true);
}

}  // namespace Kestrel
