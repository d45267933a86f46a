/*
 * Runs a Ladybird from the moment it is set off until it is destroyed, and turns a mix into new
 * Ladybirds. Destroying gets a cell from FindTarget, lets Fly move the piece there, plants the
 * seed if there is one and strikes the cell with Crush. Ladybirds share targetStack: FindTarget
 * adds the chosen cell, Release takes it out, and reserved cells are passed over in between. In a
 * mix the primary stays behind and hides, while the birds it creates take its jam and are set off
 * through DestroyChip.
 */
#include "game/pieces/ladybird.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/glass.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/piece_tools.h"
#include "game/session/session_assistant.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {
using Engine::Vector3;
using Utils::int2;

void Ladybird::Awake() {
    IBomb::Awake();
    AudioAssistant::Shot("LadybirdCreate");
}

// Covers a Ladybird that is destroyed before its routine gets to its own Release, so its target
// does not stay reserved for the rest of the board.
void Ladybird::OnDestroy() { Release(target.get()); }

bool Ladybird::Reserved(const Slot* cell) {
    return cell && std::any_of(targetStack.begin(), targetStack.end(),
                               [cell](const Engine::Ref<Slot>& r) { return r.get() == cell; });
}

// Drops every entry for the cell, not just one. With null it only clears out entries whose cell no
// longer exists.
void Ladybird::Release(const Slot* cell) {
    // Cells of a board that is gone read as none; they go too.
    std::erase_if(targetStack, [cell](const Engine::Ref<Slot>& r) { return !r || r.get() == cell; });
}

bool Ladybird::CanRemoveByLadyMix(const Chip* c) { return c && c->chipType != "SimpleChip" && c->chipType != "BunnyChip"; }

// Adds only the Ladybird itself, and only once: the cell it will strike is chosen after it has
// been set off.
std::vector<Chip*>& Ladybird::GetDangeredChips(std::vector<Chip*>& stack) {
    if (Chip* self = chip(); self && std::find(stack.begin(), stack.end(), self) == stack.end()) stack.push_back(self);
    return stack;
}

// The piece is looked up after the blocker and jelly were hit, so it is whatever the cell holds at
// that point. It takes this Ladybird's jam before it is destroyed, which is how the jam travels
// on. The result speaks of the coordinate alone, not of whether anything was struck.
bool Ladybird::Crush(int2 coord) {
    PieceTools::HitCell(coord, true);
    if (Slot* cell = Slot::GetSlot(coord))
        if (Chip* c = cell->chip()) {
            c->SetScore(0.3f);
            if (Chip* self = chip()) c->jamType = self->jamType;
            c->DestroyChip();
        }
    return PieceTools::InsideLevel(coord);
}

// ---- targets -------------------------------------------------------------------------------------
// Cells that serve an open goal of the level; a cell may appear twice, which doubles its chance.
// A goal counts as open while the session's counter for it is not 0.
std::vector<Slot*> Ladybird::GoalCells() const {
    std::vector<Slot*> cells;
    const LevelProfile* level = LevelProfile::main.get();
    const SessionAssistant* session = SessionAssistant::main;
    if (!level || !session) return cells;
    const FieldTarget goals = level->target;
    auto add = [&](auto wanted) {
        for (auto& [position, ref] : Slot::all)
            if (Slot* cell = ref.get(); cell && !Reserved(cell) && wanted(cell)) cells.push_back(cell);
    };
    // The three blocker goals share one pass, so a cell is listed once for them even when two are
    // open. The pass takes any block that CanRemoveBy accepts.
    const bool blocksOpen = (HasFlag(goals, FieldTarget::Block) && session->blockCountTotal != 0) ||
                            (HasFlag(goals, FieldTarget::Chocolate) && session->chocolateCountTotal != 0) ||
                            (HasFlag(goals, FieldTarget::Weed) && session->weedCountTotal != 0);
    if (blocksOpen) add([](const Slot* cell) { return cell->block && cell->block->CanRemoveBy(); });
    if (HasFlag(goals, FieldTarget::Biscuit) && session->biscuitCountTotal != 0)
        add([](const Slot* cell) { return bool(cell->biscuit); });
    // Glass is held in the biscuit field, so with both goals open a glass cell is added by this
    // pass and by the one before it.
    if (HasFlag(goals, FieldTarget::Glass) && session->glassCountTotal != 0)
        add([](const Slot* cell) { return dynamic_cast<const Glass*>(cell->biscuit.get()) != nullptr; });
    return cells;
}

// Tries three groups in turn: cells that serve a goal, the plain pieces of highest value, then any
// other cell with a piece. A seeded Ladybird skips the first group, since it needs a plain piece
// to replace with its bomb.
Slot* Ladybird::FindTarget() {
    Slot* pick = nullptr;
    if (seed.empty()) pick = Utils::Utils::GetRandom(GoalCells());
    if (!pick) {
        std::vector<Chip*> best;
        int bestValue = INT_MIN;
        for (Chip* c : PieceTools::BoardChips()) {
            if (c->busy() || c->chipType != "SimpleChip" || !c->destroyable || c->destroying || !c->slot) continue;
            // A seeded Ladybird also avoids cells with a block, because its bomb has to be put
            // into the cell.
            if (Reserved(c->slot.get()) || (!seed.empty() && c->slot->block)) continue;
            const int value = c->GetPotencial();
            // A higher value restarts the list and an equal one joins it. Values 2, 5, 5, 1 leave
            // the two fives, and one of them is drawn at random.
            if (value > bestValue) {
                best.clear();
                bestValue = value;
            }
            if (value == bestValue) best.push_back(c);
        }
        if (Chip* c = Utils::Utils::GetRandom(best)) pick = c->slot.get();
    }
    if (!pick) {
        // The last resort accepts special pieces too, but not the cell the Ladybird came from.
        // CellOf still finds that cell through the parent once the slot is gone.
        const Slot* own = PieceTools::CellOf(chip());
        std::vector<Slot*> any;
        for (auto& [position, ref] : Slot::all)
            if (Slot* cell = ref.get(); cell && cell != own && cell->chip() && !Reserved(cell)) any.push_back(cell);
        pick = Utils::Utils::GetRandom(any);
    }
    // Because the reservation is made here, a second call by the same Ladybird cannot return the
    // cell it has just given up.
    if (pick) targetStack.emplace_back(pick);
    return pick;
}

// ---- flight --------------------------------------------------------------------------------------
Engine::Routine Ladybird::Destroying() {
    Chip* self = chip();
    if (!self) co_return;
    if (CancelledByBirth()) co_return;
    self->SetBusy(true);
    self->SetGravity(false);
    AudioAssistant::Shot("LadybirdCreate");
    self->SetSortingLayer("Foreground", 0);
    FieldAssistant* fa = FieldAssistant::main;
    Slot* home = PieceTools::CellOf(self);
    // The routine is suspended many times before landing, and the cell may be gone by then. The
    // reference then reads as none, where the plain pointer would dangle.
    const Engine::Ref<Slot> homeRef = home;
    // Needs the slot, so it comes before ParentRemove.
    if (Slot* cell = self->slot.get()) PieceTools::HitCell(cell->coord, true);
    self->ParentRemove();
    self->SetGravity(true);
    co_await Engine::NextFrame{};

    // A target set beforehand is kept; otherwise one is chosen now.
    if (!target) target = FindTarget();
    self->Play(Chip::ani_wing, true);
    AudioAssistant::Shot("LadybirdCrush");

    bool plant = !seed.empty();
    while (target) {
        co_await Fly(transform->position());
        // A seeded Ladybird whose cell became special on the way looks for another; the cell it
        // gives up stays reserved.
        Slot* current = target.get();
        // Without a seed one flight is enough. With a seed, a plain piece, a bunny or an empty
        // cell ends the search, while any other piece sends the Ladybird on from where it is now.
        if (!plant || !current || !CanRemoveByLadyMix(current->chip())) break;
        Slot* other = FindTarget();
        if (!other) {
            // Nowhere else to go: it lands on the special piece, which goes off as it is.
            plant = false;
            break;
        }
        target = other;
    }

    // With no target at all it lands where it is.
    Slot* landing = target ? target.get() : homeRef.get();
    PieceTools::EventCounter();
    if (landing) {
        const int2 at = landing->coord;
        if (plant && fa) {
            // The bomb replaces the cell's piece and is marked busy for the frame before Crush.
            // Crush then finds it as the cell's piece and sets it off. It is held by reference
            // because it may be destroyed during that frame.
            Engine::Ref<Chip> planted = fa->AddPowerup(at, seed);
            if (Chip* p = planted.get()) {
                p->SetBusy(true);
                landing->SetChip(p);
            }
            PieceTools::EventCounter();
            co_await Engine::NextFrame{};
            Crush(at);
            // A planted bomb that did not go off (a blocker took the hit) must not hold the board.
            if (Chip* p = planted.get(); p && !p->destroying) p->SetBusy(false);
        } else {
            Crush(at);
        }
    }
    self->SetBusy(false);
    PieceTools::EventCounter();
    // From here on other Ladybirds may choose this cell, while this one still plays its end.
    Release(target.get());
    co_await PieceTools::Delay(0.1f);

    self->Play(Chip::ani_death);
    while (self->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};
    gameObject->world->Destroy(gameObject);
}

Engine::Routine Ladybird::Fly(Vector3 from) {
    Slot* goal = target.get();
    if (!goal) co_return;
    const Vector3 to = goal->transform->position();
    const float distance = Vector3::Distance(from, to);
    // Flight speed in units per second, so a longer way takes longer. At distance 6 and r 3, t
    // grows by 0.5 a second and the flight lasts two seconds.
    const float r = Engine::Random::Range(3.f, 4.f);
    float s = Engine::Random::Range(0.1f, 0.2f);
    if (Engine::Random::value() > 0.5f) s = -s;
    // Already there: nothing to fly (and no direction to bend the path by).
    if (distance <= 1e-5f) {
        transform->SetPosition(to);
        co_return;
    }
    const float speed = r / distance;
    const Vector3 dir = (to - from) / distance;
    // A sideways offset at right angles to the path, 10 to 20 percent of its length, to either
    // side. The sine makes it zero at the start and full at half time, where the Lerp halves it:
    // distance 6 and s 0.2 give 1.2, so the path bulges by 0.6.
    const Vector3 bend = Vector3(-dir.y, dir.x, 0) * distance * s;
    float t = 0;
    while (t < 1 && target) {
        t += Engine::Time::deltaTime * speed;
        const float k = std::clamp(Utils::EasingFunctions::easeInOutQuad(t), 0.f, 1.f);
        // The target's position is read anew in each frame, so the flight follows a cell that
        // moves. If the cell disappears, the loop ends.
        const Vector3 aim = target->transform->position() + bend * std::sin(t * Engine::Mathf::PI);
        transform->SetPosition(Vector3::Lerp(from, aim, k));
        co_await Engine::NextFrame{};
    }
}

// ---- mix -----------------------------------------------------------------------------------------
bool Ladybird::SendMessage(std::string_view message, Chip* partner) {
    if (message != "LadybirdsMix") return false;
    LadybirdsMix(partner);
    return true;
}

void Ladybird::LadybirdsMix(Chip* partner) {
    if (!partner) return;
    // Type and id are copied out now, so the routine does not depend on the partner still existing
    // after its first wait.
    StartCoroutine(LadybirdsMixRoutine(partner->chipType, partner->id));
}

Engine::Routine Ladybird::LadybirdsMixRoutine(std::string partnerType, int32_t partnerId) {
    Chip* self = chip();
    if (!self) co_return;
    self->SetBusy(true);
    self->destroyable = false;
    co_await Engine::NextFrame{};

    // Two Ladybirds make four birds without a seed; any other partner makes one bird that carries
    // the partner's type as its seed.
    const int n = partnerType == "Ladybird" ? 4 : 1;
    // Done before the flock is built, since each bird copies this jam.
    PieceTools::TakeCellJam(self);
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    Slot* cell = PieceTools::CellOf(self);
    Engine::Transform* parent = cell ? cell->transform : transform->parent();
    const Vector3 at = cell ? cell->transform->position() : transform->position();
    std::string skin;
    if (partnerType == "VLineBomb") skin = "wing_vertical";
    else if (partnerType == "HLineBomb") skin = "wing_horizontal";
    else if (partnerType == "SimpleBomb") skin = "wing_rhombus";

    std::vector<Engine::Ref<Chip>> flock;
    for (int i = 0; i < n && content; ++i) {
        int colour = Engine::Random::value() > 0.5f ? self->id : partnerId;
        // A partner without a colour lends none: the flock takes the primary's.
        if (colour < 0 || colour > 5) colour = self->IsColored() ? self->id : 0;
        Chip* bird = content->GetItem<Chip>("Ladybird" + std::string(Chip::chipTypes[static_cast<size_t>(colour)]));
        if (!bird) continue;
        bird->destroyable = false;
        // Nothing here gives the bird a slot, so this parent is what lets CellOf find its home
        // cell.
        bird->transform->SetParent(parent, false);
        bird->transform->SetPosition(at);
        bird->transform->localScale = Vector3::one();
        bird->SetSortingLayer("Foreground", 0);
        if (!skin.empty()) bird->SetSkin(skin);
        bird->jamType = self->jamType;
        if (partnerType != "Ladybird")
            if (auto* logic = bird->GetComponent<Ladybird>()) logic->seed = partnerType;
        flock.emplace_back(bird);
    }

    self->Minimize();
    PieceTools::EventCounter();
    // The birds are set off only when the whole flock stands ready. Until then they are not
    // destroyable.
    for (const Engine::Ref<Chip>& ref : flock)
        if (Chip* bird = ref.get()) {
            bird->destroyable = true;
            bird->jamType = self->jamType;
            bird->DestroyChip();
        }
    self->SetBusy(false);
    self->HideChip();
}

}  // namespace Kestrel
