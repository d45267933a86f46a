/*
 * Handles the life of a weed, from growth to removal. An accepted hit goes through BlockCrush,
 * which notes the turn and scores, to Death, which plays the clip before the cell is cleared and
 * the object destroyed. Grow spends the shared `seed` counter on plain pieces beside listed weeds,
 * and each new weed enters that list through Initialize.
 */
#include "game/board/weed.h"

#include <algorithm>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/world.h"
#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/board/slot_gravity.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/profile/achievement_events.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void Weed::Awake() { anim = GetComponent<Engine::SkeletonAnimation>(); }

void Weed::Initialize() {
    eventCountBorn = Elements::CurrentEventCount();
    if (std::find(all.begin(), all.end(), Engine::Ref<Weed>(this)) == all.end()) all.emplace_back(this);
}

void Weed::OnDestroy() {
    std::erase_if(all, [this](const Engine::Ref<Weed>& w) { return !w || w.get() == this; });
}

void Weed::BlockCrush(bool force) {
    if (destroying || !Elements::AcceptHit(eventCountBorn, force)) return;
    // A turn in which the player removed a weed grows none.
    if (const SessionAssistant* session = SessionAssistant::main) lastWeedCrush = session->swapEvent;
    Elements::AddScore(slot, 1);
    StartCoroutine(Death());
}

Engine::Routine Weed::Death() {
    // Set before the first wait, so that BlockCrush turns away further hits while the clip plays
    // and the weed is scored once.
    destroying = true;
    AudioAssistant::Shot("WeedCrush");
    auto entry = Elements::PlayOnce(anim, "death");
    co_await Elements::WaitForClip(anim, entry);
    Elements::ClearBlock(slot, this);
    gameObject->world->Destroy(gameObject);
    AchievementEvents::Register("collect_cupcake");
}

void Weed::Grow() {
    auto grows = [](const Slot* s) { return s && !s->block && s->chip() && s->chip()->chipType == "SimpleChip"; };
    // A cell beside two weeds is listed twice, so it is twice as likely to be overgrown.
    std::vector<Engine::Ref<Slot>> candidates;
    // The candidates are gathered before anything grows, so a weed made in this call does not
    // spread further until the next one.
    for (const auto& ref : all) {
        const Weed* weed = ref.get();
        const Slot* at = weed ? weed->slot.get() : nullptr;
        if (!at) continue;
        for (Side side : Utils::Utils::straightSides)
            if (Slot* n = Slot::GetSlot(at->coord + side); grows(n)) candidates.emplace_back(n);
    }

    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    while (seed > 0) {
        if (candidates.empty()) return;
        // Holds positions in `candidates`, not cells, so the picked entry can be erased. If only
        // entries 0 and 2 still have a piece, `open` is {0, 2}, and drawing 2 erases
        // candidates[2]; another entry for the same cell stays listed.
        std::vector<size_t> open;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i] && candidates[i]->chip()) open.push_back(i);
        if (open.empty()) break;
        const size_t picked = Utils::Utils::GetRandom(open);
        Slot* cell = candidates[picked].get();
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(picked));

        // Fetched before the piece is hidden, so that a failure here leaves the cell as it was.
        Weed* weed = content ? content->GetItem<Weed>("Weed") : nullptr;
        if (!weed) break;  // without the template nothing can grow; the seed waits
        cell->chip()->HideChip();
        weed->gameObject->name = "New_Weed";
        weed->transform->SetParent(cell->transform, false);
        weed->transform->localPosition = Engine::Vector3::zero();
        weed->transform->localScale = Engine::Vector3::one() * 0.82f;
        // Both links are needed: the cell's block keeps the cell from being chosen as plain, and
        // the weed's slot is where the next Grow looks for neighbours.
        cell->block = weed;
        weed->slot = cell;
        AudioAssistant::Shot("WeedCreate");
        weed->Initialize();
        // Counted down only once a weed is in place, so an attempt that fails costs no seed.
        seed -= 1;
    }
    SlotGravity::Reshading();
}

void Weed::SetSortingLayer(std::string layerName, int order) {
    Elements::SetLayer(GetComponent<Engine::MeshRenderer>(), std::move(layerName), order);
}

}  // namespace Kestrel
