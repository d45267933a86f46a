/*
 * Removes glass that is hit and spreads the rest over neighbouring cells. A hit scores, then a
 * routine plays the death clip and only afterwards frees the cell and destroys the object. The
 * static list `all` links both halves: Initialize enters a layer, OnDestroy drops it, and Grow
 * spreads from whatever it holds, so whoever creates glass has to set its slot and call
 * Initialize.
 */
#include "game/board/glass.h"

#include <algorithm>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/world.h"
#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/utils/utils.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void Glass::Awake() {
    anim = GetComponent<Engine::SkeletonAnimation>();
    AudioAssistant::Shot("WeedCreate");
}

void Glass::Initialize() {
    // The check keeps a second call from listing the layer twice, which would double its weight in
    // Grow.
    if (std::find(all.begin(), all.end(), Engine::Ref<Glass>(this)) == all.end()) all.emplace_back(this);
}

void Glass::OnDestroy() {
    std::erase_if(all, [this](const Engine::Ref<Glass>& g) { return !g || g.get() == this; });
}

void Glass::BiscuitCrush() {
    // The flag stays set through the death clip, so later hits neither score again nor start a
    // second removal.
    if (destroying) return;
    // A turn in which the player broke glass grows none.
    if (const SessionAssistant* session = SessionAssistant::main) lastJamCCrush = session->swapEvent;
    Elements::AddScore(slot, 1);
    StartCoroutine(Destruction());
}

Engine::Routine Glass::Destruction() {
    destroying = true;
    AudioAssistant::Shot("GlassCrush");
    auto entry = Elements::PlayOnce(anim, "death");
    co_await Elements::WaitForClip(anim, entry);
    if (Slot* cell = slot.get(); cell && cell->biscuit.get() == this) cell->biscuit = nullptr;
    gameObject->world->Destroy(gameObject);
}

void Glass::Grow() {
    auto free = [](const Slot* s) { return s && !s->block && !s->biscuit; };
    // A cell beside two glass layers is listed twice, so it is twice as likely to be covered.
    std::vector<Engine::Ref<Slot>> candidates;
    for (const auto& ref : all) {
        const Glass* glass = ref.get();
        const Slot* at = glass ? glass->slot.get() : nullptr;
        if (!at) continue;
        for (Side side : Utils::Utils::straightSides)
            if (Slot* n = Slot::GetSlot(at->coord + side); free(n)) candidates.emplace_back(n);
    }

    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    while (seed > 0 && !candidates.empty()) {
        // Filtered again each round, because a cell listed twice may have been covered in an
        // earlier round.
        std::vector<size_t> open;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i] && !candidates[i]->biscuit) open.push_back(i);
        if (open.empty()) break;
        // Draws a position in `candidates`, not a cell: a cell listed twice beside one listed once
        // is taken 2 times in 3.
        const size_t picked = Utils::Utils::GetRandom(open);
        Slot* cell = candidates[picked].get();
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(picked));

        Glass* glass = content ? content->GetItem<Glass>("Glass") : nullptr;
        if (!glass) break;  // without the template nothing can grow; the seed waits
        glass->gameObject->name = "New_Glass";
        glass->transform->SetParent(cell->transform, false);
        glass->transform->localPosition = Engine::Vector3::zero();
        glass->transform->localScale = Engine::Vector3::one() * Elements::JamScale();
        cell->biscuit = glass;
        glass->slot = cell;
        AudioAssistant::Shot("GlassCreate");
        glass->Initialize();
        // Counts placed layers only: seed 3 with two free cells leaves 1 for a later call.
        seed -= 1;
    }
}

void Glass::SetSortingLayer(std::string layerName, int order) {
    Elements::SetLayer(GetComponent<Engine::MeshRenderer>(), std::move(layerName), order);
}

}  // namespace Kestrel
