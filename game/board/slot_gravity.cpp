#include "game/board/slot_gravity.h"

#include <algorithm>

#include "game/board/field.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/board/slot_generator.h"
#include "game/board/slot_teleport.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

namespace {
bool AtRestIn(const Chip* chip) { return chip->transform->localPosition == Engine::Vector3::zero(); }
}  // namespace

void SlotGravity::Awake() {
    slot = GetComponent<Slot>();
    cell_ = slot.get();
}

void SlotGravity::Update() {
    // While the level is loading the board is half built: a piece must not be handed down through
    // a link that a wall built in a later step will cut.
    if (const SessionAssistant* session = SessionAssistant::main; session && !session->enabled()) return;
    Slot* s = cell_;
    Chip* c = s ? s->chip() : nullptr;
    if (c && !c->busy()) Reaction(s, c);
    if (NothingToHandOn()) SetUpdateSleeping(true);
}

// Reaction moves a piece only into an empty cell below or diagonally below; while there is none
// (or nothing to move) it does nothing, whatever else holds. Which cells hold a piece changes
// only through Slot::SetChip and the deletion of a piece, and both wake the cells around.
bool SlotGravity::NothingToHandOn() {
    const Slot* s = cell_;
    if (!s || !s->chip()) return true;
    auto full = [s](Side side) {
        const Slot* n = (*s)[side];
        return !n || n->chip();
    };
    return full(gravityDirection) && full(LeftSides().diagonal) && full(RightSides().diagonal);
}

void SlotGravity::WakeAll() {
    for (auto& [position, ref] : Slot::all)
        if (Slot* s = ref.get())
            if (SlotGravity* g = s->slotGravity.get()) g->Wake();
}

const SlotGravity::SlideSides& SlotGravity::LeftSides() {
    RightSides();
    return left_;
}

const SlotGravity::SlideSides& SlotGravity::RightSides() {
    if (sidesFor_ != gravityDirection) {
        sidesFor_ = gravityDirection;
        left_ = {Utils::Utils::RotateSide(gravityDirection, 1), Utils::Utils::RotateSide(gravityDirection, 2)};
        right_ = {Utils::Utils::RotateSide(gravityDirection, -1), Utils::Utils::RotateSide(gravityDirection, -2)};
    }
    return right_;
}

void SlotGravity::GravityReaction() {
    Slot* s = cell_;
    Chip* c = s ? s->chip() : nullptr;
    if (c) Reaction(s, c);
}

void SlotGravity::Reaction(Slot* s, Chip* c) {
    if (!AtRestIn(c)) return;
    Slot* below = (*s)[gravityDirection];
    if (!below || below->block) return;
    Chip* other = below->chip();
    if (other && other->busy()) return;
    if (!other) {
        below->SetChip(c);
        return;
    }
    const SlideSides& right = RightSides();
    const SlideSides& left = left_;
    const FieldAssistant* fa = FieldAssistant::main;
    const float half = fa && fa->field ? static_cast<float>(fa->field->width) * 0.5f : 0.f;
    // The second attempt runs even after the first succeeded; it then finds the cell empty.
    if (static_cast<float>(s->x()) <= half) {
        Slide(s, c, right);
        Slide(s, s->chip(), left);
    } else {
        Slide(s, c, left);
        Slide(s, s->chip(), right);
    }
}

void SlotGravity::Slide(Slot* s, Chip* c, const SlideSides& sides) {
    if (!c) return;
    Slot* d = (*s)[sides.diagonal];
    if (!d || d->block || d->chip()) return;
    const Side g = gravityDirection;
    Slot* l = (*s)[sides.beside];
    Slot* b = (*s)[g];
    const bool reachable = (b && (*b)[sides.beside]) || (l && (*l)[g]);
    if (!reachable || !d->GetShadow() || d->GetChipShadow()) return;
    d->SetChip(c);
}

void SlotGravity::InitReshading() {
    generator.clear();
    slotteleports.clear();
    sgs.clear();
    for (auto& [position, ref] : Slot::all) {
        Slot* s = ref.get();
        if (!s) continue;
        if (auto* g = s->GetComponent<SlotGenerator>()) generator.emplace_back(g);
        if (auto* t = s->GetComponent<SlotTeleport>()) slotteleports.emplace_back(t);
        if (auto* g = s->GetComponent<SlotGravity>()) sgs.emplace_back(g);
    }
    Reshading();
}

namespace {
Side GravityOf(const Slot* s) { return s && s->slotGravity ? s->slotGravity->gravityDirection : Side::Null; }

void SetShadow(Slot* s, bool value) {
    if (s && s->slotGravity) s->slotGravity->shadow = value;
}

// From a fed cell, a piece can slide past a neighbour that holds a piece into the cell beyond
// it on the diagonal; those cells are fed too, and so on along the diagonal.
void SpreadSideways(Slot* origin, int turn, std::vector<Slot*>& sideList) {
    sideList.clear();
    const Side g = GravityOf(origin);
    Slot* a = (*origin)[Utils::Utils::RotateSide(g, turn)];
    Slot* bs = (*origin)[Utils::Utils::RotateSide(g, 2 * turn)];
    while (bs && !bs->block && bs->chip() && a && !a->block &&
           std::find(sideList.begin(), sideList.end(), a) == sideList.end() && GravityOf(a) == g &&
           GravityOf(bs) == g) {
        SetShadow(a, false);
        sideList.push_back(a);
        const Side ag = GravityOf(a);
        Slot* nextA = (*a)[Utils::Utils::RotateSide(ag, turn)];
        Slot* nextB = (*a)[Utils::Utils::RotateSide(ag, 2 * turn)];
        a = nextA;
        bs = nextB;
    }
}
}  // namespace

void SlotGravity::Reshading() {
    for (auto& g : sgs)
        if (g) g->shadow = true;
    std::vector<Slot*> visited;
    std::vector<Slot*> sideList;
    for (auto& gen : generator) {
        SlotGenerator* g = gen.get();
        if (!g || !g->slot) continue;
        visited.clear();
        Slot* s = g->slot.get();
        while (true) {
            if (!s || s->block || std::find(visited.begin(), visited.end(), s) != visited.end()) break;
            visited.push_back(s);
            if (!s->teleportTarget) {
                SetShadow(s, false);
                SpreadSideways(s, +1, sideList);
                SpreadSideways(s, -1, sideList);
            } else {
                SetShadow(s, true);
            }
            if (SlotTeleport* t = s->slotTeleport.get()) {
                s = t->target.get();
                continue;
            }
            const Side h = GravityOf(s);
            Slot* next = (*s)[h];
            if (!next || GravityOf(next) == Utils::Utils::MirrorSide(h)) break;
            s = next;
        }
        SetShadow(g->slot.get(), false);
    }
}

}  // namespace Kestrel
