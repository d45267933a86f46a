/*
 * Paints, replaces and reports the jam of a cell. JamIt decides whether the cell may change and
 * AddNew builds the object. The type string is both the template's name and the value compared
 * later, so the two have to match.
 */
#include "game/board/jam.h"

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void Jam::Awake() {
    anim = GetComponent<Engine::SkeletonAnimation>();
    AudioAssistant::Shot("WeedCreate");
}

void Jam::JamIt(Slot* slot, const std::string& jamType) {
    if (!slot || jamType.empty()) return;
    if (IBlock* block = slot->block.get(); block && !block->CanRemoveBy()) return;
    if (Jam* old = slot->jam.get()) {
        if (old->type == jamType) return;
        // The old jam goes before the new one is made; if the new type has no template, the cell
        // ends up without jam.
        slot->jam = nullptr;
        old->gameObject->world->Destroy(old->gameObject);
    }
    if (Jam* jam = AddNew(slot, jamType)) jam->type = jamType;
}

Jam* Jam::AddNew(Slot* slot, const std::string& type) {
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    if (!slot || !content) return nullptr;
    Jam* jam = content->GetItem<Jam>(type);
    if (!jam) return nullptr;
    jam->type = type;
    jam->transform->SetParent(slot->transform, false);
    // Position and scale are set after parenting, as both are relative to the cell.
    jam->transform->localPosition = Engine::Vector3::zero();
    jam->transform->localScale = Engine::Vector3::one() * Elements::JamScale();
    jam->gameObject->name = "Jam_" + std::to_string(slot->x()) + "x" + std::to_string(slot->y());
    slot->jam = jam;
    return jam;
}

std::string Jam::GetType(const Slot* slot) {
    const Jam* jam = slot ? slot->jam.get() : nullptr;
    return jam ? jam->type : "";
}

void Jam::SetSkin(std::string_view skinName) {
    if (Engine::SkeletonAnimation* a = anim.get()) a->SetSkin(skinName);
}

}  // namespace Kestrel
