/*
 * Keeps the shared `bag` and each button's own equipped flag in step. SetEquiped carries a change
 * from the button to the bag, while OnEnable goes the other way and takes the state from the bag,
 * so a newly made button shows what was equipped earlier. A click toggles a booster the player
 * owns and opens the store page for one they don't. Generate later turns the bag into start
 * booster objects on the board.
 */
#include "game/pieces/boosters/su_booster_button.h"

#include <algorithm>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/localization_assistant.h"
#include "game/pieces/boosters/booster_button.h"
#include "game/pieces/boosters/booster_inventory.h"
#include "game/profile/user_profile.h"
#include "game/shell/ui_assistant.h"
#include "game/profile/item_counter.h"
#include "game/profile/item_mask.h"
#include "game/shell/page_names.h"

namespace Kestrel {
namespace {
void Show(const Engine::Ref<Engine::GameObject>& ref, bool on) {
    if (Engine::GameObject* go = ref.get()) go->SetActive(on);
}
}  // namespace

std::string SUBoosterButton::ContentName(std::string_view id) {
    if (id == "bombs") return "SUBoosterBombs";
    if (id == "rainbow") return "SUBoosterRainbow";
    if (id == "ladybird") return "SUBoosterLadybird";
    if (id == "move") return "SUBoosterMove";
    if (id == "time") return "SUBoosterTime";
    return "";
}

void SUBoosterButton::SetEquiped(bool value) {
    // An unchanged value leaves the bag untouched as well, so OnEnable removes a locked id from
    // the bag itself before it calls this.
    if (value == _equiped) return;
    _equiped = value;
    Show(selected, value);
    Show(unselected, !value);
    // When OnEnable restores the state, the id is already in the bag. Adding it again would make
    // Generate place two boosters for it.
    const bool held = std::find(bag.begin(), bag.end(), boosterItemId) != bag.end();
    if (value && !held) bag.push_back(boosterItemId);
    if (!value) std::erase(bag, boosterItemId);
}

void SUBoosterButton::Awake() {
    button = GetComponent<Engine::Button>();
    if (!button) button = gameObject->AddComponent<Engine::Button>();
    ShowItemOn(*gameObject, boosterItemId);
    Engine::Ref<SUBoosterButton> self(this);
    clickToken_ = button->onClick.AddListener([self] {
        if (self) self->OnClick();
    });
    // The look follows the state from the start.
    Show(selected, _equiped);
    Show(unselected, !_equiped);
}

void SUBoosterButton::OnDestroy() {
    if (Engine::Button* b = button.get()) b->onClick.RemoveListener(clickToken_);
}

void SUBoosterButton::OnEnable() {
    const UserProfile* profile = BoosterInventory::Profile();
    // Without a profile the player counts as being on level 1. With limit_level 8 the button is
    // locked on level 7 and open on level 8.
    const int level = profile ? profile->current_level : 1;
    const bool locked = level < limit_level;
    Show(inactive, locked);
    Show(active, !locked);
    if (Engine::Button* b = button.get()) b->interactable = !locked;
    if (Engine::Text* label = txtLimitLevel.get()) label->text = LocalizationAssistant::Format("limit_level", limit_level);
    if (locked) std::erase(bag, boosterItemId);
    SetEquiped(std::find(bag.begin(), bag.end(), boosterItemId) != bag.end());
    // A title that is already showing is brought up to date, since this button may just have taken
    // its locked id out of the bag. If that was the last one, the title hides and the description
    // empties.
    if (Engine::GameObject* title = boosterTitle.get(); title && title->activeSelf()) {
        ShowTitle();
        ShowDescription();
    }
}

void SUBoosterButton::ShowTitle() { Show(boosterTitle, !bag.empty()); }

// The last booster equipped is the one explained; with none equipped nothing is.
void SUBoosterButton::ShowDescription() {
    if (Engine::Text* desc = boosterDesc.get()) desc->text = bag.empty() ? std::string() : LocalizationAssistant::Text("pack_" + bag.back());
}

void SUBoosterButton::OnClick() {
    if (BoosterInventory::Owns(boosterItemId)) {
        SetEquiped(!_equiped);
        ShowTitle();
        ShowDescription();
        return;
    }
    // Set before the page opens, because SelectedBoosterIcon reads this id when it is enabled.
    BoosterButton::boosterSelectedId = boosterItemId;
    if (UIAssistant* ui = UIAssistant::main) ui->StackPage(Pages::StoreBooster, true);
}

void SUBoosterButton::Unequip() {
    SetEquiped(false);
    ShowTitle();
    ShowDescription();
}

void SUBoosterButton::Generate(Engine::GameObject* parent) {
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    if (!content || !parent) return;
    // A start booster spends its item on its first frame and may leave the bag then.
    const std::vector<std::string> equipped = bag;
    // A bag of "bombs" and "move" places SUBoosterBombs first and SUBoosterMove second.
    for (const std::string& id : equipped) {
        const std::string name = ContentName(id);
        if (name.empty()) continue;
        if (Engine::GameObject* go = content->GetItem(name)) go->transform->SetParent(parent->transform, false);
    }
}

}  // namespace Kestrel
