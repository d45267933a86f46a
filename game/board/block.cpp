/*
 * Peels a wall layer by layer, with level choosing the one skeleton on show. An accepted
 * BlockCrush starts Destruction, which plays the death clip and ends in CompleteDestruction; a
 * second hit during the clip jumps straight there.
 */
#include "game/board/block.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/world.h"
#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

// Level 7 with three skeletons gives 2. With none it gives 0, which is no valid index, so
// ShowLevel checks the size.
size_t Block::ShownIndex() const {
    if (skeletons.empty()) return 0;
    return static_cast<size_t>(std::clamp<int32_t>(level, 0, static_cast<int32_t>(skeletons.size()) - 1));
}

void Block::ShowLevel() {
    const size_t shown = ShownIndex();
    for (size_t i = 0; i < skeletons.size(); ++i)
        if (Engine::SkeletonAnimation* s = skeletons[i].get())
            if (auto* r = s->GetComponent<Engine::MeshRenderer>()) r->visible = i == shown;
    anim = shown < skeletons.size() ? skeletons[shown] : Engine::Ref<Engine::SkeletonAnimation>();
}

void Block::Initialize() {
    eventCountBorn = Elements::CurrentEventCount();
    ShowLevel();
}

void Block::BlockCrush(bool force) {
    if (removed_) return;
    // A hit while a layer is coming off finishes that layer at once and does nothing more.
    if (destroying) {
        // The routine must be stopped first, or it would complete later and take a second layer.
        destruction_.Stop();
        CompleteDestruction();
        return;
    }
    if (!Elements::AcceptHit(eventCountBorn, force)) return;
    destruction_ = StartCoroutine(Destruction());
}

Engine::Routine Block::Destruction() {
    destroying = true;
    SetSortingLayer("SlotFront", 0);
    // The clip of the layer that comes off: death1 for the last layer, death2 for the one above.
    auto entry = Elements::PlayOnce(anim, "death" + std::to_string(ShownIndex() + 1));
    AudioAssistant::Shot("BlockCrush");
    co_await Elements::WaitForClip(anim, entry);
    CompleteDestruction();
}

// Level 2 goes to 1, then 0, and the third completion removes the wall. There destroying stays
// true and removed_ turns away later hits.
void Block::CompleteDestruction() {
    if (level <= 0) {
        removed_ = true;
        Elements::ClearBlock(slot, this);
        gameObject->world->Destroy(gameObject);
        return;
    }
    level -= 1;
    // This repoints anim, so it must come before the loop is played.
    ShowLevel();
    Elements::PlayLoop(anim, "basic");
    destroying = false;
    Elements::AddScore(slot, 1);
}

void Block::SetSortingLayer(std::string layerName, int order) {
    for (auto& s : skeletons)
        if (s) Elements::SetLayer(s->GetComponent<Engine::MeshRenderer>(), layerName, order);
}

}  // namespace Kestrel
