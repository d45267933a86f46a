/*
 * Breaks a cover in one hit: BlockCrush filters and scores the hit, then Destruction plays the
 * clip, unlinks the cover and destroys its object. OnDestroy gives the cell its gravity back, so
 * gravity stays off while the clip plays.
 */
#include "game/board/covering_block.h"

#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/world.h"
#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void CoveringBlock::Awake() { anim = GetComponent<Engine::SkeletonAnimation>(); }

void CoveringBlock::Initialize() {
    // The piece inside must not fall out; pieces above cannot fall in, the cell has a blocker.
    gravity = slot ? slot->slotGravity : Engine::Ref<SlotGravity>();
    if (gravity) gravity->SetEnabled(false);
    eventCountBorn = Elements::CurrentEventCount();
}

void CoveringBlock::OnDestroy() {
    if (gravity) gravity->SetEnabled(true);
}

void CoveringBlock::BlockCrush(bool force) {
    if (destroying || !Elements::AcceptHit(eventCountBorn, force)) return;
    Elements::AddScore(slot, 1);
    StartCoroutine(Destruction());
}

Engine::Routine CoveringBlock::Destruction() {
    // Set ahead of the wait: a hit during the clip, forced or not, would otherwise score again and
    // start a second Destruction.
    destroying = true;
    auto entry = Elements::PlayOnce(anim, "death");
    AudioAssistant::Shot(CrushSound());
    co_await Elements::WaitForClip(anim, entry);
    // The cell must drop its link while this object still exists, so it comes before Destroy.
    Elements::ClearBlock(slot, this);
    gameObject->world->Destroy(gameObject);
}

void CoveringBlock::SetSortingLayer(std::string layerName, int order) {
    Elements::SetLayer(GetComponent<Engine::MeshRenderer>(), std::move(layerName), order);
}

}  // namespace Kestrel
