/*
 * Lights the candle on its first accepted hit and holds the cell's gravity off from Initialize to
 * OnDestroy. `onCandle` is never set back here, so once lit the candle refuses even forced hits.
 */
#include "game/board/candle.h"

#include <utility>

#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void Candle::Initialize() {
    gravity = slot ? slot->slotGravity : Engine::Ref<SlotGravity>();
    if (gravity) gravity->SetEnabled(false);
    // Born at counter 7, the candle refuses an unforced hit while the counter is still 7 and takes
    // one at 8.
    eventCountBorn = Elements::CurrentEventCount();
    if (candleFire) candleFire->SetActive(false);
}

void Candle::OnDestroy() {
    if (gravity) gravity->SetEnabled(true);
}

void Candle::BlockCrush(bool force) {
    // `onCandle` is tested first, so a lit candle neither scores again nor moves its counter.
    if (onCandle || !Elements::AcceptHit(eventCountBorn, force)) return;
    Elements::AddScore(slot, 1);
    onCandle = true;
    if (Engine::GameObject* fire = candleFire.get()) {
        fire->SetActive(true);
        Elements::PlayLoop(fire->GetComponent<Engine::SkeletonAnimation>(), "basic");
    }
    AudioAssistant::Shot("CandleCrush");
}

void Candle::SetSortingLayer(std::string layerName, int order) {
    Elements::SetLayer(GetComponent<Engine::MeshRenderer>(), layerName, order);
    // The flame is drawn just above its candle.
    if (Engine::GameObject* fire = candleFire.get())
        Elements::SetLayer(fire->GetComponent<Engine::MeshRenderer>(), std::move(layerName), order + 1);
}

}  // namespace Kestrel
