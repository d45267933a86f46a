/*
 * Helpers the elements call without checking first: a missing session, cell, skeleton or renderer
 * gives a default or does nothing. Hits share one counter, which each element compares with the
 * value it stored last.
 */
#include "game/board/element_utils.h"

#include <utility>

#include "engine/rendering.h"
#include "game/board/iblock.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/board/slot_gravity.h"
#include "game/profile/project_parameters.h"
#include "game/session/session_assistant.h"

namespace Kestrel::Elements {

int32_t CurrentEventCount() {
    const SessionAssistant* session = SessionAssistant::main;
    return session ? session->eventCount : 0;
}

bool AcceptHit(int32_t& eventCountBorn, bool force) {
    const int32_t now = CurrentEventCount();
    // With 5 stored, a hit at 5 is refused and one at 6 is taken and stores 6; a second at 6 needs
    // `force`.
    if (!force && now == eventCountBorn) return false;
    eventCountBorn = now;
    return true;
}

std::shared_ptr<Engine::TrackEntry> PlayOnce(Engine::SkeletonAnimation* anim, std::string_view clip) {
    if (!anim || !anim->HasAnimation(clip)) return nullptr;
    return anim->SetAnimation(0, clip, false);
}

void PlayLoop(Engine::SkeletonAnimation* anim, std::string_view clip) {
    if (anim && anim->HasAnimation(clip)) anim->SetAnimation(0, clip, true);
}

Engine::Routine WaitForClip(Engine::Ref<Engine::SkeletonAnimation> anim, std::shared_ptr<Engine::TrackEntry> entry) {
    if (!entry) co_return;
    // The captured `entry` keeps `complete` readable after the track has moved on. `anim` is
    // tested before GetCurrent because the skeleton may be destroyed during the wait.
    auto ended = [anim, entry]() { return entry->complete || !anim || anim->GetCurrent(0) != entry; };
    co_await Engine::WaitUntil(ended);
}

void ClearBlock(Slot* cell, const IBlock* block) {
    // The comparison protects a different blocker that has since taken the cell.
    if (cell && cell->block.get() == block) cell->block = nullptr;
    SlotGravity::Reshading();
}

void SetLayer(Engine::MeshRenderer* renderer, std::string layer, int order) {
    if (!renderer) return;
    renderer->sortingLayerName = std::move(layer);
    renderer->sortingOrder = order;
}

void AddScore(Slot* cell, float s) {
    if (cell) cell->SetScore(s);
}

float JamScale() {
    const ProjectParameters* p = ProjectParameters::main;
    return p ? p->jam_scale : 0.6f;
}

}  // namespace Kestrel::Elements
