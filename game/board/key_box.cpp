/*
 * Opens a key box on each accepted hit and sends a lollipop to the goal display. BlockCrush only
 * filters hits; Release plays the clip, has the lollipop made and waits for its flight. The
 * session's lollipopCountTotal falls when a lollipop lands, not when it appears. Nothing here
 * removes the box, so it can be opened again.
 */
#include "game/board/key_box.h"

#include "engine/content_assistant.h"
#include "engine/rendering.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/pieces/goal_icons.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void KeyBox::Awake() { anim = GetComponent<Engine::SkeletonAnimation>(); }

void KeyBox::Initialize() {
    // BlockCrush hands this count to AcceptHit, so it has to be set before the first hit.
    eventCountBorn = Elements::CurrentEventCount();
    // Lower boxes are drawn in front of higher ones.
    SetSortingLayer("SlotFront", slot ? -slot->y() : 0);
}

void KeyBox::BlockCrush(bool force) {
    if (!Elements::AcceptHit(eventCountBorn, force)) return;
    // Each taken hit opens the box once; several openings may overlap.
    StartCoroutine(Release());
}

Engine::Routine KeyBox::Release() {
    auto entry = Elements::PlayOnce(anim, "open");
    AudioAssistant::Shot("KeyBoxCrush");
    co_await Elements::WaitForClip(anim, entry);
    Elements::PlayOnce(anim, "basic");
    SessionAssistant* session = SessionAssistant::main;
    // Read after the clip, so lollipops that landed during it are already counted; at 0 or less
    // the box opens empty.
    if (!session || session->lollipopCountTotal <= 0) co_return;
    Engine::GameObject* lollipop = ReleaseLollipop();
    if (!lollipop) co_return;
    // Delivered by flying to its goal icon; without one it stays on the board, uncounted.
    Engine::Transform* icon = GoalIcons::GetTargetItem("Lollipop");
    if (!icon) co_return;
    // Taken before the wait, because the raw pointer would not show that the lollipop was
    // destroyed in flight.
    Engine::Ref<Engine::GameObject> alive(lollipop);
    if (auto* sprite = lollipop->GetComponent<Engine::Renderer>()) {
        sprite->sortingLayerName = "UI";
        sprite->sortingOrder = 10;
    }
    auto landed = GoalIcons::FlyTo(lollipop->transform, icon)->WaitForCompletion();
    co_await landed;
    if (!alive) co_return;  // the board went meanwhile
    // Looked up again, as the session may have changed or gone during the flight.
    if ((session = SessionAssistant::main)) session->lollipopCountTotal -= 1;
    alive->world->Destroy(alive.get());
}

Engine::GameObject* KeyBox::ReleaseLollipop() {
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    Slot* cell = slot.get();
    if (!content || !cell) return nullptr;
    Engine::GameObject* lollipop = content->GetItem("Lollipop", transform->position());
    if (!lollipop) return nullptr;
    lollipop->name = "Lollipop";
    // As a child of the cell, the lollipop is destroyed along with the board.
    lollipop->transform->SetParent(cell->transform);
    lollipop->transform->localScale = Engine::Vector3::one();
    return lollipop;
}

void KeyBox::SetSortingLayer(std::string layerName, int order) {
    Elements::SetLayer(GetComponent<Engine::MeshRenderer>(), std::move(layerName), order);
}

}  // namespace Kestrel
