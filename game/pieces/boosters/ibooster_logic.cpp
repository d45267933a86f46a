/*
 * Carries an in-level booster from the creation of its object to its end. Awake makes it the
 * running booster and listens for page changes, and OnEnable takes the board's input away and
 * starts the kind's Logic(), for which the protected routines here are the building blocks. The
 * end comes through a page change: Finish() shows the board page, and the page event reaches
 * Disable(page), which reports the used item and destroys the object.
 */
#include "game/pieces/boosters/ibooster_logic.h"

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/utils/utils.h"
#include "game/pieces/boosters/booster_button.h"
#include "game/pieces/boosters/booster_inventory.h"
#include "game/profile/achievement_events.h"
#include "game/profile/tracking.h"
#include "game/session/control_assistant.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/page_names.h"

namespace Kestrel {

IBoosterLogic* IBoosterLogic::Running() {
    // The reference may still lead to a booster that has ended but is not destroyed yet, so
    // `ended_` is checked as well.
    IBoosterLogic* logic = running_.get();
    return logic && !logic->ended_ ? logic : nullptr;
}

void IBoosterLogic::Awake() {
    running_ = this;
    Engine::Ref<IBoosterLogic> self(this);
    pageToken_ = UIAssistant::onShowPage.AddListener([self](const std::string& page) {
        if (IBoosterLogic* logic = self.get()) logic->Disable(page);
    });
}

void IBoosterLogic::OnEnable() {
    if (turnOffController) TurnController(false);
    StartCoroutine(Logic());
}

void IBoosterLogic::OnDisable() {
    // Undoes OnEnable, so turnOffController must keep its value between the two, or the board's
    // input would be left in the wrong state.
    if (turnOffController) TurnController(true);
}

void IBoosterLogic::OnDestroy() {
    // A token of 0 means Disable(page) has already removed the listener.
    if (pageToken_) UIAssistant::onShowPage.RemoveListener(pageToken_);
    pageToken_ = 0;
}

void IBoosterLogic::Disable(const std::string& /*page*/) {
    // Only the first page change counts: a second one must not report the item again or run the
    // kind's Disable() twice.
    if (ended_) return;
    ended_ = true;
    if (!consumed_.empty()) Tracking::LogOnScreen("c_item_use", {consumed_, "1"});
    Disable();
    UIAssistant::onShowPage.RemoveListener(pageToken_);
    pageToken_ = 0;
    // Nothing more of the booster may run, not even later in this frame: a cancelled booster
    // must not reach the step that spends its item. (A routine that ends itself this way runs on
    // to its next wait, and has none left.)
    StopAllCoroutines();
    gameObject->world->Destroy(gameObject);
}

void IBoosterLogic::TurnController(bool on) {
    if (ControlAssistant* control = ControlAssistant::main) control->SetEnabled(on);
}

Engine::Routine IBoosterLogic::WaitStillBoard() {
    // Without a session the board does not count as still, so the wait goes on instead of passing.
    auto still = [] { return SessionAssistant::main && SessionAssistant::main->CanIWait(); };
    co_await Utils::Utils::WaitFor(still, SessionAssistant::GetDelayTime(0.1f));
}

Slot* IBoosterLogic::PressedCell() {
    ControlAssistant* control = ControlAssistant::main;
    if (!control) return nullptr;
    // Only the frame in which a press starts counts, so a held finger or button picks no further
    // cells. On a mobile platform only touch 0 is looked at.
    bool began = false;
    if (control->isMobilePlatform)
        began = Engine::Input::touchCount() > 0 && Engine::Input::GetTouch(0).phase == Engine::TouchPhase::Began;
    else
        began = Engine::Input::GetMouseButtonDown(0);
    if (!began || Utils::Utils::IsPointerOverInterface()) return nullptr;
    return control->GetSlotFromTouch();
}

void IBoosterLogic::SetVisible(const Engine::Ref<Engine::SkeletonAnimation>& character, bool visible) {
    if (Engine::SkeletonAnimation* a = character.get()) a->gameObject->SetActive(visible);
}

Engine::Routine IBoosterLogic::PlayOnce(Engine::Ref<Engine::SkeletonAnimation> character, std::string clip) {
    Engine::SkeletonAnimation* a = character.get();
    std::shared_ptr<Engine::TrackEntry> entry = a ? a->SetAnimation(0, clip, false) : nullptr;
    if (!entry) co_return;
    // A character that goes away (or is hidden) mid-clip does not hold the booster.
    auto playing = [character, entry] {
        const Engine::SkeletonAnimation* now = character.get();
        return now && now->gameObject->activeInHierarchy() && !entry->IsComplete();
    };
    co_await Engine::WaitWhile(playing);
}

void IBoosterLogic::Consume(std::string_view item) {
    // A booster shown in a tutorial counts as used, though it costs nothing.
    AchievementEvents::Register("use_booster");
    // Stored before the tutorial check, so Disable(page) reports a tutorial use too, although no
    // item is spent for it.
    if (IBoosterLogic* logic = running_.get()) logic->consumed_ = std::string(item);
    if (BoosterButton::bbtype == BoosterButton::BoosterButtonType::Tutorial) return;
    BoosterInventory::Spend(item);
}

Engine::Routine IBoosterLogic::Finish() {
    if (SessionAssistant* session = SessionAssistant::main)
        session->useBooster = SessionAssistant::BOOSTER_USE::BOOSTER;
    auto settled = [] { return CPanel::uiAnimation == 0; };
    while (!ended_) {
        UIAssistant* ui = UIAssistant::main;
        if (!ui || ui->CurrentPage == Pages::Field) {
            // Nothing to change: end here.
            Disable("Field");
            break;
        }
        // ShowPage can run Disable(page) through the page event before it returns, which is why
        // `ended_` is read again right after it. While an interface animation runs, or if the page
        // did not change, the loop tries again on the next frame.
        if (settled()) ui->ShowPage(Pages::Field);
        if (ended_) break;
        co_await Engine::NextFrame{};
    }
}

}  // namespace Kestrel
