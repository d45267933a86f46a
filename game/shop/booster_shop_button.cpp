/*
 * Leads from a booster's shop button to the page that sells it. The button opens only from a given
 * player level, and a click stores the booster's id in BoosterButton::boosterSelectedId before
 * stacking the page. The tab reads that id when enabled and shows only the matching bundles, texts
 * and icon.
 */
#include "game/shop/booster_shop_button.h"

#include <vector>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/localization_assistant.h"
#include "game/pieces/boosters/booster_button.h"
#include "game/profile/profile_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_build.h"
#include "game/shop/berry_store_purchaser.h"
#include "game/shop/store_assistant.h"

namespace Kestrel {

void BoosterShopButton::Awake() {
    Engine::Ref<BoosterShopButton> self(this);
    clickToken_ = UIBuild::ListenToClick(*this, button, [self] {
        if (self) self->OnClick();
    });
}

void BoosterShopButton::OnDestroy() {
    if (Engine::Button* b = button.get()) b->onClick.RemoveListener(clickToken_);
}

void BoosterShopButton::OnEnable() {
    const UserProfile* profile = ProfileAssistant::main ? ProfileAssistant::main->local_profile.get() : nullptr;
    // No profile counts as locked. With limit_level 5, level 4 is locked and level 5 is open.
    const bool unlocked = profile && profile->current_level >= limit_level;
    if (Engine::GameObject* go = active.get()) go->SetActive(unlocked);
    if (Engine::GameObject* go = inactive.get()) go->SetActive(!unlocked);
    if (Engine::Text* label = txtLimitLevel.get()) label->text = LocalizationAssistant::Format("limit_level", limit_level);
    if (Engine::Button* b = button.get()) b->interactable = unlocked;
}

void BoosterShopButton::OnClick() {
    UIAssistant* ui = UIAssistant::main;
    // While a panel is still moving the click is dropped whole, leaving the selection unchanged.
    if (!ui || !CPanel::Settled()) return;
    // Must precede StackPage, since the tab reads the selection in its OnEnable.
    BoosterButton::boosterSelectedId = boosterItemId;
    ui->StackPage(Pages::StoreBooster, true);
}

void StoreBoosterTab::OnEnable() {
    const std::string& selected = BoosterButton::boosterSelectedId;
    // With nothing selected the tab stays as it was laid out.
    if (selected.empty()) return;
    Engine::GameObject* holder = bundles ? bundles.get() : gameObject;
    // The bundles are gathered first and switched afterwards, so the child list is not being
    // walked while objects turn on and off. The references are tested again because switching one
    // can affect others.
    std::vector<Engine::Ref<BerryStorePurchaser>> buttons;
    for (Engine::Transform* child : holder->transform->children())
        if (BerryStorePurchaser* bundle = child->gameObject->GetComponent<BerryStorePurchaser>()) buttons.emplace_back(bundle);
    for (auto& bundle : buttons)
        if (bundle) bundle->gameObject->SetActive(bundle->goodId == selected);
    const StoreAssistant::ItemInfo* item = StoreAssistant::main ? StoreAssistant::main->GetItemByID(selected) : nullptr;
    if (Engine::Text* t = title.get()) {
        // An id the store doesn't know hides the title and description instead of leaving the
        // previous booster's texts.
        t->gameObject->SetActive(item != nullptr);
        if (item) t->text = LocalizationAssistant::Text(item->localization_name());
    }
    if (Engine::Text* t = description.get()) {
        t->gameObject->SetActive(item != nullptr);
        if (item) t->text = LocalizationAssistant::Text(item->localization_description());
    }
    if (Engine::GameObject* go = icon.get())
        if (Engine::Image* image = go->GetComponent<Engine::Image>()) image->sprite = "Icon_" + selected;
}

}  // namespace Kestrel
