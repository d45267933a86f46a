/*
 * Runs the treasure chests on the map. Enabled chests keep themselves in the shared list shown_,
 * through which RemoveTreasure finds the one for a level. Update turns a touch into a press, and
 * Press hands the reward to BonusTab before opening a page. MakeTemplate builds the chest object
 * with its sprite, touch area and sparkle.
 */
#include "game/rewards/bonus.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/rendering.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/profile/user_profile.h"
#include "game/rewards/bonus_tab.h"
#include "game/rewards/reward_services.h"
#include "game/shell/page_names.h"
#include "game/utils/utils.h"

namespace Kestrel {

// Returns a copy, so a caller can go through it while chests are enabled, disabled or removed.
std::vector<Bonus*> Bonus::All() { return shown_; }

bool Bonus::RemoveTreasure(int level) {
    for (Bonus* b : shown_)
        if (b->reward.level == level) {
            b->gameObject->world->Destroy(b->gameObject);
            // Gone from the list at once: a second claim in the same frame finds the next chest.
            std::erase(shown_, b);
            // Leaves at once, because the erase has invalidated the loop's iterators. Only the
            // first chest of that level is removed.
            return true;
        }
    return false;
}

void Bonus::OnEnable() {
    if (std::find(shown_.begin(), shown_.end(), this) == shown_.end()) shown_.push_back(this);
}

void Bonus::OnDisable() {
    std::erase(shown_, this);
    // A touch begun before the chest was disabled must not count as a press after it is enabled
    // again.
    pressed_ = false;
}

// The reward is set before the page is shown, so the page can find it there. For a chest at level
// 20, a current_level of 19 opens NeedMoreClear and 20 opens Reward.
void Bonus::Press() {
    const UserProfile* p = RewardServices::Profile();
    BonusTab::SetReward(reward.itemid, reward.count, RewardType::Level, reward.level);
    RewardServices::ShowPage(p && p->current_level < reward.level ? Pages::NeedMoreClear : Pages::Reward);
}

// A pointer over the interface does not count, so touching a button drawn above a chest does not
// press the chest too.
bool Bonus::PointerOnChest() const {
    const Engine::Collider2D* c = area.get();
    const Engine::Camera* camera = Engine::Camera::main();
    if (!c || !camera || Utils::Utils::IsPointerOverInterface()) return false;
    const Engine::Vector3 at = camera->ScreenToWorldPoint(Engine::Input::mousePosition());
    return c->OverlapPoint({at.x, at.y});
}

void Bonus::Update() {
    // A press is a touch that starts and ends on the chest; dragging the map away cancels it.
    if (Engine::Input::GetMouseButtonDown(0)) pressed_ = PointerOnChest();
    // Tested separately from the touch's start, so a quick tap that begins and ends within one
    // frame still counts.
    if (Engine::Input::GetMouseButtonUp(0)) {
        const bool press = pressed_ && PointerOnChest();
        pressed_ = false;
        if (press) Press();
    }
}

Engine::GameObject* Bonus::MakeTemplate(Engine::World& world) {
    Engine::GameObject* go = world.CreateGameObject("Reward");
    auto* chest = go->AddComponent<Engine::SpriteRenderer>();
    chest->sprite = "TreasureChest";
    chest->size = {0.9f, 0.9f};
    chest->sortingLayerName = "Foreground";
    chest->sortingOrder = 20;
    auto* box = go->AddComponent<Engine::BoxCollider2D>();
    // The touch area has the size of the chest sprite; the larger sparkle does not widen it.
    box->size = {0.9f, 0.9f};

    Engine::GameObject* glow = world.CreateGameObject("Sparkle", go->transform);
    auto* shine = glow->AddComponent<Engine::SpriteRenderer>();
    shine->sprite = "TreasureSparkle";
    shine->size = {1.5f, 1.5f};
    shine->sortingLayerName = "Foreground";
    shine->sortingOrder = 21;
    // The sparkle turns slowly and breathes, so a chest is seen from across the map.
    Engine::DORotate(glow->transform, {0, 0, -360}, 6.f)->SetEase(Engine::Ease::Linear).SetLoops(-1).SetTarget(glow->transform);
    // Grows to 1.15 in 0.9 seconds and shrinks back in the next 0.9, so one breath takes 1.8
    // seconds.
    Engine::DOScale(glow->transform, 1.15f, 0.9f)
        ->SetEase(Engine::Ease::InOutSine)
        .SetLoops(-1, Engine::LoopType::Yoyo)
        .SetTarget(glow->transform);

    auto* bonus = go->AddComponent<Bonus>();
    bonus->sparkle = glow;
    bonus->area = box;
    // Only the type is set here; level, item and count still have to be filled in for each chest.
    bonus->reward.type = RewardType::Level;
    return go;
}

}  // namespace Kestrel
