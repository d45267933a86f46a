/*
 * Draws jelly as a stack of skeletons and takes it down one thickness per hit. BiscuitCrush starts
 * a separate RemovalStep for each hit, which plays the top skeleton's death clip and only then
 * lowers level or removes the object. ShowStack must follow each change of level, as it also
 * repoints anim and meshrend.
 */
#include "game/board/biscuit.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/world.h"
#include "game/board/element_utils.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

// The board sets the thickness after making the jelly, so the stack is drawn once it starts.
void Biscuit::Start() { ShowStack(); }

Slot* Biscuit::Cell() const {
    if (Slot* s = slot.get()) return s;
    Engine::Transform* parent = transform->parent();
    return parent ? parent->GetComponent<Slot>() : nullptr;
}

// With level 3 and five skeletons, 0 to 2 are visible and anim is skeleton 2.
void Biscuit::ShowStack() {
    const int n = static_cast<int>(skeletons.size());
    for (int i = 0; i < n; ++i)
        if (Engine::SkeletonAnimation* s = skeletons[static_cast<size_t>(i)].get())
            if (auto* r = s->GetComponent<Engine::MeshRenderer>()) r->visible = i < level;
    if (n == 0) return;
    const auto top = static_cast<size_t>(std::clamp(level - 1, 0, n - 1));
    anim = skeletons[top];
    meshrend = anim ? anim->GetComponent<Engine::MeshRenderer>() : nullptr;
}

void Biscuit::BiscuitCrush() {
    if (!removed_) StartCoroutine(RemovalStep());
}

Engine::Routine Biscuit::RemovalStep() {
    if (!anim) ShowStack();  // hit before its first frame
    AudioAssistant::Shot("JellyCrush");
    if (Engine::MeshRenderer* r = meshrend.get()) {
        r->sortingLayerName = "SlotFront";
        r->sortingOrder = 0;
    }
    // Kept as a copy because another hit's step may repoint anim during the wait.
    Engine::Ref<Engine::SkeletonAnimation> top = anim;
    auto entry = Elements::PlayOnce(top, "death");
    co_await Elements::WaitForClip(top, entry);
    // Steps can overlap: at level 2, the first of two to finish leaves level 1, the second removes
    // the jelly, and a third stops here.
    if (removed_) co_return;
    if (level <= 1) {
        removed_ = true;
        if (Slot* cell = Cell(); cell && cell->biscuit.get() == this) cell->biscuit = nullptr;
        gameObject->world->Destroy(gameObject);
        co_return;
    }
    level -= 1;
    ShowStack();
}

void Biscuit::SetSortingLayer(std::string layerName, int order) {
    for (auto& s : skeletons)
        if (s) Elements::SetLayer(s->GetComponent<Engine::MeshRenderer>(), layerName, order);
}

}  // namespace Kestrel
