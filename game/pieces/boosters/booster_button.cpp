/*
 * Opens a booster's page and creates the booster's logic when its button is pressed. Awake finds
 * or adds the Button and subscribes to its click, OnDestroy unsubscribes, and OnEnable locks or
 * unlocks the button by level. OnClick checks that the session can take a booster, picks the page,
 * or the store for a booster not owned, and creates the logic only once the page has really
 * opened.
 */
#include "game/pieces/boosters/booster_button.h"

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/localization_assistant.h"
#include "game/pieces/boosters/booster_inventory.h"
#include "game/pieces/boosters/booster_use.h"
#include "game/pieces/boosters/ibooster_logic.h"
#include "game/session/session_assistant.h"
#include "game/shell/ui_assistant.h"
#include "game/profile/item_counter.h"
#include "game/profile/item_mask.h"
#include "game/shell/page_names.h"

namespace Kestrel {

void BoosterButton::Awake() {
    ShowItemOn(*gameObject, boosterItemId);
    bnt = GetComponent<Engine::Button>();
    if (!bnt) bnt = gameObject->AddComponent<Engine::Button>();
    // The listener holds a Ref rather than `this`, so a click that arrives after the component is
    // destroyed does nothing.
    Engine::Ref<BoosterButton> self(this);
    clickToken_ = bnt->onClick.AddListener([self] {
        if (self) self->OnClick();
    });
}

void BoosterButton::OnDestroy() {
    if (Engine::Button* b = bnt.get()) b->onClick.RemoveListener(clickToken_);
}

void BoosterButton::OnEnable() {
    const int level = LevelProfile::main ? LevelProfile::main->level : 0;
    // limit_level is the first open level: with 10, level 9 is locked and level 10 is not. Without
    // a level profile the level counts as 0.
    const bool locked = level < limit_level;
    if (Engine::GameObject* go = inactive.get()) go->SetActive(locked);
    if (Engine::GameObject* go = active.get()) go->SetActive(!locked);
    if (Engine::Text* label = txtLimitLevel.get()) label->text = LocalizationAssistant::Format("limit_level", limit_level);
    if (Engine::Button* b = bnt.get()) b->interactable = !locked;
}

void BoosterButton::OnClick() {
    SessionAssistant* session = SessionAssistant::main;
    UIAssistant* ui = UIAssistant::main;
    if (!session || !session->CanIWait() || !session->iteraction || !ui) return;
    // One booster at a time: the booster buttons stay on screen under a booster's page.
    if (IBoosterLogic::Running()) return;
    // Set before a page opens, so that code run by the opening can read which booster was pressed.
    bbtype = type;
    boosterSelectedId = boosterItemId;

    std::string page;
    // A tutorial button skips the ownership check, so it works with no booster in stock.
    if (type == BoosterButtonType::Tutorial) {
        page = boosterItemId == "shaker" ? "BoosterUse" : "BoosterSelect";
    } else if (BoosterInventory::Owns(boosterItemId)) {
        page = type == BoosterButtonType::Use ? "BoosterUse" : "BoosterSelect";
    } else {
        ui->StackPage(Pages::StoreBooster, true);
        return;
    }
    ui->ShowPage(page);
    // The page system drops a change while a panel animates; a booster without its page could
    // not be cancelled, so the press counts for nothing then.
    if (ui->CurrentPage != page) return;
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    Engine::GameObject* logic = content ? content->GetItem(logic_content, Engine::Vector3::zero()) : nullptr;
    if (!logic) {
        Engine::Log::Error("booster \"" + boosterItemId + "\": no template \"" + logic_content + "\"");
        return;
    }
    // Gives the logic a way back to the button that started it.
    if (IBoosterLogic* l = logic->GetComponent<IBoosterLogic>()) l->booster = this;
}

void BoosterButton::UseItem() {
    // `value` chooses the action by name; other strings do nothing.
    if (value == "OnClick") {
        OnClick();
    } else if (value == "UseItem") {
        if (BoosterUse* use = GetComponent<BoosterUse>()) use->UseItem();
    }
}

}  // namespace Kestrel
