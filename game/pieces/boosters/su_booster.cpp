#include "game/pieces/boosters/su_booster.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/utils/utils.h"
#include "game/pieces/boosters/booster_inventory.h"
#include "game/pieces/boosters/su_booster_button.h"
#include "game/profile/achievement_events.h"
#include "game/profile/tracking.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"

namespace Kestrel {

void SUBooster::Start() {
    std::vector<std::string>& bag = SUBoosterButton::bag;
    // Equipped but no longer held (a profile replaced by the cloud, say): nothing to spend, so
    // nothing is given.
    if (!BoosterInventory::Spend(id)) {
        std::erase(bag, id);
        Engine::Log::Info("start booster \"" + id + "\" equipped but none held: not used");
        gameObject->world->Destroy(gameObject);
        return;
    }
    if (BoosterInventory::Count(id) == 0) std::erase(bag, id);
    AchievementEvents::Register("use_booster");
    StartCoroutine(Run());
}

Engine::Routine SUBooster::Run() {
    auto noTutorial = [] {
        const SessionAssistant* s = SessionAssistant::main;
        return !s || !s->hooks.tutorialRunning || !s->hooks.tutorialRunning();
    };
    auto settled = [] { return CPanel::uiAnimation == 0; };
    auto still = [] { return SessionAssistant::main && SessionAssistant::main->CanIWait(); };
    // The level start hands its tutorial over only once play has begun, which may be after the
    // first wait has passed: the three waits hold together before the booster goes off.
    do {
        co_await Utils::Utils::WaitFor(noTutorial, 0);
        co_await Utils::Utils::WaitFor(settled, 0);
        co_await Utils::Utils::WaitFor(still, SessionAssistant::GetDelayTime(waitSeconds));
    } while (!noTutorial() || !settled());
    while (!Apply()) {
        co_await Engine::NextFrame{};
        co_await Utils::Utils::WaitFor(still, SessionAssistant::GetDelayTime(waitSeconds));
    }
    gameObject->world->Destroy(gameObject);
    Tracking::LogOnScreen("c_item_use", {id, "1"});
    if (SessionAssistant* session = SessionAssistant::main)
        session->useBooster = SessionAssistant::BOOSTER_USE::BOOSTER;
}

}  // namespace Kestrel
