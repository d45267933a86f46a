/*
 * Links board cells into a grid and keeps the tie between a cell and its piece the same on both
 * sides. Initialize builds the neighbour links from the shared table `all`, clears the straight
 * walls and prepares gravity and teleports. It makes all links anew, so SetWall and Cut have to
 * come after it. Changing a piece or cutting a link wakes gravity in the cell and its neighbours.
 */
#include "game/board/slot.h"

#include <cmath>

#include "engine/world.h"
#include "game/board/slot_gravity.h"
#include "game/board/slot_teleport.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

// SetChip writes held_ and chip_ together, so a difference means that chip_ no longer gives the
// piece that was set.
bool Slot::HeldAgrees() const { return held_ == chip_.get(); }

void Slot::Awake() {
    slotGravity = GetComponent<SlotGravity>();
    slotTeleport = GetComponent<SlotTeleport>();
}

void Slot::SetChip(Chip* value) {
    Chip* held = chip();
    WakeGravityAround();
    if (held) held->slot = nullptr;
    chip_ = value;
    held_ = value;
    if (!value) return;
    value->transform->SetParent(transform);
    // A piece sits in one cell at a time. The nested call empties the previous cell and clears
    // value->slot on the way, so the new slot has to be assigned after it, or the piece would end
    // up without a cell.
    if (Slot* previous = value->slot.get(); previous && previous != this) previous->SetChip(nullptr);
    value->slot = this;
}

void Slot::WakeGravityAround() {
    if (SlotGravity* g = slotGravity.get()) g->Wake();
    for (Side side : Utils::Utils::allSides)
        if (Slot* n = (*this)[side])
            if (SlotGravity* g = n->slotGravity.get()) g->Wake();
}

Slot* Slot::GetSlot(int2 position) {
    const Engine::Ref<Slot>* s = all.Find(position);
    return s ? s->get() : nullptr;
}

void Slot::Cut(Side side) {
    auto i = static_cast<size_t>(side);
    if (i >= nearSlot.size()) return;
    // Runs while the link still stands, since the neighbour about to be cut off is reached through
    // it.
    WakeGravityAround();
    if (Slot* n = nearSlot[i].get()) {
        auto back = static_cast<size_t>(Utils::Utils::MirrorSide(side));
        n->nearSlot[back] = nullptr;
    }
    nearSlot[i] = nullptr;
}

void Slot::SetWall(Side side) {
    auto i = static_cast<size_t>(side);
    if (i >= wallMask.size()) return;
    wallMask[i] = true;
    for (Side s : Utils::Utils::straightSides)
        if (wallMask[static_cast<size_t>(s)]) Cut(s);
    // A corner link goes only when both walls that enclose the corner stand.
    for (Side d : Utils::Utils::slantedSides)
        if (wallMask[static_cast<size_t>(Utils::Utils::SideHorizontal(d))] && wallMask[static_cast<size_t>(Utils::Utils::SideVertical(d))])
            Cut(d);
}

bool Slot::GetShadow() const {
    const SlotGravity* g = slotGravity.get();
    return g && g->shadow;
}

bool Slot::GetChipShadow() const {
    const SlotGravity* g = slotGravity.get();
    if (!g) return false;
    Side dir = g->fallingDirection;
    const Slot* s = (*this)[dir];
    // The bound ends the walk when falling directions lead round in a circle.
    for (int step = 0; step < 40; ++step) {
        if (!s || s->block) return false;
        const SlotGravity* sg = s->slotGravity.get();
        if (s->chip() && sg && sg->gravityDirection == dir) return true;
        // A cell without gravity gives Side::Null, whose link Initialize sets to null, so the walk
        // ends there.
        dir = sg ? sg->fallingDirection : Side::Null;
        s = (*s)[dir];
    }
    return false;
}

void Slot::SetScore(float s) {
    // Rounded on each call, with halves going away from zero: a product of 2.5 adds 3.
    if (SessionAssistant* session = SessionAssistant::main)
        session->score += static_cast<int>(std::lround(static_cast<float>(SessionAssistant::scoreC) * s));
}

void Slot::Initialize() {
    // Cells made outside the builder join the table too.
    if (Engine::World* world = Engine::World::current())
        for (Engine::GameObject* root : world->RootObjects())
            for (Slot* s : root->GetComponentsInChildren<Slot>(true))
                if (!s->gameObject->IsDestroying() && !all.Contains(s->coord)) all.Set(s->coord, s);

    for (auto& [position, ref] : all) {
        Slot* s = ref.get();
        if (!s) continue;
        for (Side side : Utils::Utils::allSides) s->nearSlot[static_cast<size_t>(side)] = GetSlot(position + side);
        s->nearSlot[static_cast<size_t>(Side::Null)] = nullptr;
        for (Side side : Utils::Utils::straightSides) s->wallMask[static_cast<size_t>(side)] = false;
    }
    // A second pass, because it follows links that the first one must have finished. When several
    // cells flow into one, the last in table order sets its falling direction.
    for (auto& [position, ref] : all) {
        Slot* c = ref.get();
        if (!c) continue;
        if (SlotGravity* g = c->slotGravity.get()) {
            Slot* n = (*c)[g->gravityDirection];
            if (n && n->slotGravity) n->slotGravity->fallingDirection = Utils::Utils::MirrorSide(g->gravityDirection);
        }
        if (SlotTeleport* t = c->slotTeleport.get()) t->Initialize();
    }
    SlotGravity::WakeAll();
}

}  // namespace Kestrel
