/*
 * Carries a piece from creation to removal. One coroutine, started in Awake, keeps moving it to
 * the local origin of its cell, while the queries decide whether it can match and what its loss is
 * worth. A destroy request runs the kind's own routine first, then counts goals and removes the
 * object. The static busy and gravity lists are shared by all chips, so one moving piece makes the
 * match test stricter for the others. The destroying flag links the parts: it blocks a second
 * destroy or hide, halts the fall, and may be cleared by the kind to keep the piece.
 */
#include "game/pieces/chip.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/board/slot_gravity.h"
#include "game/utils/utils.h"
#include "game/pieces/ichip_logic.h"
#include "game/profile/project_parameters.h"
#include "game/session/session_assistant.h"

namespace Kestrel {
using Engine::Vector3;

namespace {
// With no level loaded there are no goals, so a rating then gets none of the goal bonuses.
FieldTarget LevelGoals() {
    const LevelProfile* level = LevelProfile::main.get();
    return level ? level->target : FieldTarget::None;
}

// Moves each component of `v` towards the same component of `to` by at most `step`.
Vector3 StepTowards(Vector3 v, Vector3 to, float step) {
    // Each axis moves on its own: (1, 1, 1) towards zero with step 0.12 gives (0.88, 0.88, 0.88).
    // MoveTowards stops on the goal instead of passing it, which MinimizeRoutine needs to end its
    // loop.
    return {Engine::Mathf::MoveTowards(v.x, to.x, step), Engine::Mathf::MoveTowards(v.y, to.y, step),
            Engine::Mathf::MoveTowards(v.z, to.z, step)};
}
}  // namespace

// The pointer reaches into the vector, so it holds only until operator[] appends a new name and
// the entries may move.
bool* ClipFlags::Find(std::string_view name) {
    for (auto& [clip, playing] : items_)
        if (clip == name) return &playing;
    return nullptr;
}

const bool* ClipFlags::Find(std::string_view name) const {
    for (const auto& [clip, playing] : items_)
        if (clip == name) return &playing;
    return nullptr;
}

// An unknown name is added as not playing, so assigning through the result works for new and known
// clips alike.
bool& ClipFlags::operator[](std::string_view name) {
    if (bool* found = Find(name)) return *found;
    return items_.emplace_back(std::string(name), false).second;
}

bool ChipList::Contains(const Chip* c) const { return std::find(items_.begin(), items_.end(), c) != items_.end(); }

// ---- busy / gravity ------------------------------------------------------------------------------
// Both lists are unordered sets in practice (only their emptiness is read), so removal swaps the
// last entry into the hole: a travelling chip leaves and re-enters the busy list every frame.
void Chip::SetBusy(bool value) {
    // Keeps a chip in the list at most once. Without this return a repeated false would run the
    // removal with a stale index and drop some other chip.
    if (busy_ == value) return;
    busy_ = value;
    auto& items = busyList.items_;
    if (value) {
        busyIndex_ = items.size();
        items.push_back(this);
    } else {
        // Removing A from [A, B, C] writes C over place 0, gives C the index 0 and pops the end,
        // leaving [C, B]. When the chip is itself the last entry, the writes change nothing and
        // the pop removes it.
        Chip* last = items.back();
        items[busyIndex_] = last;
        last->busyIndex_ = busyIndex_;
        items.pop_back();
    }
}

void Chip::SetGravity(bool value) {
    if (gravity_ == value) return;
    gravity_ = value;
    auto& items = gravityBlockers.items_;
    // The reverse of SetBusy: a chip is listed while its flag is false, so a new chip, whose
    // gravity starts as true, is not in the list.
    if (!value) {
        gravityIndex_ = items.size();
        items.push_back(this);
    } else {
        Chip* last = items.back();
        items[gravityIndex_] = last;
        last->gravityIndex_ = gravityIndex_;
        items.pop_back();
    }
}

// ---- lifecycle ------------------------------------------------------------------------------------
Chip::~Chip() {
    // The cell's plain pointer must not outlive the piece (its reference would read as none now).
    if (Slot* s = slot.get(); s && s->held_ == this) {
        // Only a cell that still points here is cleared; one that already holds another piece
        // keeps it.
        s->held_ = nullptr;
        s->WakeGravityAround();
    }
}

void Chip::Awake() {
    anim = GetComponent<Engine::SkeletonAnimation>();
    meshrend = GetComponent<Engine::MeshRenderer>();
    logic = GetComponent<IChipLogic>();
    // The type name comes from the kind, so the logic component must already be on the object;
    // without one the type stays "None" and the chip can never match.
    if (logic) chipType = logic->GetChipType();
    StartCoroutine(Falling());
}

void Chip::Start() {
    if (const Engine::SkeletonData* data = anim ? anim->data() : nullptr)
        for (const Engine::SkeletonClip& clip : data->clips) clips_isplaying[clip.name] = false;
}

// Both static lists hold plain pointers, so leaving them here also keeps them from pointing at a
// deleted chip. The setters do nothing if the chip is not listed.
void Chip::OnDestroy() {
    // A destroyed chip must never hold the board.
    SetBusy(false);
    SetGravity(true);
}

// ---- falling --------------------------------------------------------------------------------------
Engine::Routine Chip::Falling() {
    co_await Engine::NextFrame{};
    // True only on the pass right after a step. That pass skips the checks for playing and for a
    // cell, so a fall under way goes on even when the session stops playing.
    bool travelling = false;
    while (true) {
        const float dt = Engine::Time::smoothDeltaTime;
        SessionAssistant* session = SessionAssistant::main;
        if (travelling) {
            SetBusy(false);
            travelling = false;
        } else {
            // Speed left from the last fall fades at rest: a frame of 0.02 s takes off 6 percent.
            // The cap of 1 keeps a very long frame from making the speed negative.
            if (velocity > 0) velocity -= velocity * std::min(1.f, 3 * dt);
            // Busy set by a kind's routine, as ColorBomb does, holds a resting piece still here.
            if (!session || !session->isPlaying || busy_ || destroying) {
                co_await Engine::NextFrame{};
                continue;
            }
            // A piece that has no cell while the board is playing goes through the normal destroy
            // protocol, and its fall routine ends for good.
            if (!slot) {
                if (!destroying) DestroyChip();
                co_return;
            }
        }

        Engine::Transform* t = transform;
        if (t->localPosition == Vector3::zero()) {
            co_await Engine::NextFrame{};
            continue;
        }
        // The flag is cleared only on landing, so a fall through several cells plays the drop clip
        // once.
        if (!dropping) {
            dropping = true;
            OnDrop();
        }
        SetBusy(true);
        if (destroying) {
            co_await Engine::NextFrame{};
            continue;
        }
        const ProjectParameters* pp = ProjectParameters::main;
        // With the fallback values and frames of 0.02 s, a chip starting from rest gains 0.4 per
        // frame and reaches the cap of 17 on the 43rd.
        const float acceleration = pp ? pp->chip_acceleration : 20.f;
        const float maxVelocity = pp ? pp->chip_max_velocity : 17.f;
        velocity = std::min(velocity + acceleration * dt, maxVelocity);
        // Where the chip was before this step. Its world position is needed only when its cell
        // hands it on below, so it is worked out from the old parent then.
        const Vector3 before = t->localPosition;
        Engine::Transform* parentBefore = t->parent();
        // The distance this frame can cover. An axis nearer than that is set to 0 instead of being
        // stepped past: at speed 5 and 0.02 s the reach is 0.1, so an offset of 0.08 becomes 0 and
        // one of 0.3 stays.
        const float reach = velocity * dt;
        Vector3 local = before;
        if (std::fabs(local.x) < reach) local.x = 0;
        if (std::fabs(local.y) < reach) local.y = 0;
        t->localPosition = local;
        if (local.magnitude() < 2 * dt) {
            // Home: the cell may hand the chip straight on, so a fall through empty cells never pauses.
            if (Slot* s = slot.get())
                if (SlotGravity* g = s->slotGravity.get()) g->GravityReaction();
            if (t->localPosition == Vector3::zero()) {
                SetBusy(false);
                dropping = false;
                if (session) movementID = session->GetMovementID();
                // Half the speed survives the landing, so a chip that falls again soon starts
                // faster than one that has rested.
                velocity *= 0.5f;
                co_await Engine::NextFrame{};
                continue;
            }
            // Still off the origin, either because the cell handed the chip on or because it was
            // close but not there. Going back to the world position from before the snap lets the
            // step below start where the chip was, without a jump.
            lastPosition = parentBefore ? parentBefore->TransformPoint(before) : before;
            t->SetPosition(lastPosition);
        }
        local = t->localPosition;
        // Each axis points towards 0, and normalizing keeps the total speed the same on a
        // diagonal: from (0.5, 1) at speed 10 both axes move at about -7.1, so x arrives first and
        // the rest is a straight line.
        Vector3 dir(local.x < 0 ? 1.f : (local.x > 0 ? -1.f : 0.f), local.y < 0 ? 1.f : (local.y > 0 ? -1.f : 0.f), 0);
        dir = dir.normalized() * velocity;
        t->localPosition = local + dir * dt;
        co_await Engine::NextFrame{};
        travelling = true;
    }
}

// ---- classification ---------------------------------------------------------------------------------
bool Chip::IsBombable() const { return logic && logic->IsBombBreaker(); }

bool Chip::IsBossColor() const {
    const SessionAssistant* session = SessionAssistant::main;
    const LevelProfile* level = LevelProfile::main.get();
    if (!session || !level || !HasFlag(level->target, FieldTarget::Boss) || session->bossCountRemain <= 0) return false;
    // With a count of 2 only the first two entries of colorMask are compared with the id. The
    // clamp keeps the index from passing 5 whatever the level says.
    const int n = std::clamp(level->targetBossColorCount, 0, 6);
    for (int i = 0; i < n; ++i)
        if (session->colorMask[static_cast<size_t>(i)] == id) return true;
    return false;
}

// One refusal is enough: from the kind, from a block on the cell, from a missing colour or from
// destruction in progress. The universal id 10 is not the uncolored id, so such a chip can pass.
bool Chip::IsMatcheble() const {
    if (!logic || !logic->IsMatchable()) return false;
    Slot* s = slot.get();
    if (s && s->block && s->block->KeepsChipFromMatching()) return false;
    if (IsUncolored() || destroying) return false;
    if (busyList.empty()) return true;
    // The board is moving: count the chip only when nothing can still fall next to it.
    if (!s || transform->localPosition != Vector3::zero()) return false;
    for (Side side : Utils::Utils::straightSides) {
        Slot* n = (*s)[side];
        // Only an open, empty neighbour refuses the match; a missing one, or one with a block or
        // shadow, does not count as a gap.
        if (n && !n->block && !n->GetShadow() && !n->chip()) return false;
    }
    return true;
}

// The stack doubles as the list of visited chips, which ends the recursion when bombs endanger
// each other. This works only if a kind pushes its own chip before asking others, as ColorBomb
// does.
std::vector<Chip*>& Chip::GetDangeredChips(std::vector<Chip*>& stack) {
    if (std::find(stack.begin(), stack.end(), this) != stack.end() || !logic) return stack;
    return logic->GetDangeredChips(stack);
}

// The overload with an argument gives the kind's own figure alone, without the chips it would take
// along or any goals.
int Chip::GetPotencial(int /*i*/) const { return logic ? logic->GetPotencial() : 0; }

int Chip::GetPotencial() {
    // A kind may answer with a list of its own (the rainbow lists every chip) rather than the one
    // it was given, so rate what it answers.
    std::vector<Chip*> stack;
    const std::vector<Chip*>& dangered = GetDangeredChips(stack);
    const int own = logic ? logic->GetPotencial() : 0;
    const FieldTarget goals = LevelGoals();
    const SessionAssistant* session = SessionAssistant::main;
    // Chains of cells may loop (two cells falling into each other), so walks stop after one
    // visit per cell at most.
    const size_t walkLimit = Slot::all.size() + 1;
    // Starts at 1, so even a chip without logic, which endangers nothing, rates above zero.
    int potential = 1;
    for (Chip* c : dangered) {
        // Three endangered chips of a kind worth 2 give 1 + 3 * 2 = 7, and a plain block beside
        // one of them makes it 27. A block beside two of them is added twice.
        potential += own;
        if (Slot* s = c->slot.get())
            for (Side side : Utils::Utils::straightSides)
                if (Slot* n = (*s)[side]; n && n->block) potential += n->block->IsUnlitCandle() ? 40 : 20;
    }
    if (HasFlag(goals, FieldTarget::Biscuit))
        for (Chip* c : dangered) {
            Slot* s = c->slot.get();
            if (!s) continue;
            if (s->biscuit) potential += 100;
            for (Side side : Utils::Utils::straightSides)
                if (Slot* n = (*s)[side]; n && n->biscuit) potential += 20;
        }
    // IsColored comes first because the id is used as an index; -1 and 10 must not reach the
    // array.
    if (HasFlag(goals, FieldTarget::Color) && session)
        for (Chip* c : dangered)
            if (c->IsColored() && session->countOfEachTargetCount[static_cast<size_t>(c->id)] > 0) potential += 10;
    if (HasFlag(goals, FieldTarget::SugarDrop))
        for (Chip* c : dangered) {
            if (c->chipType == "Sugar" || !c->slot) continue;
            int sugars = 0;
            size_t steps = 0;
            // This walk follows fallingDirection and stops at an empty or blocked cell; the next
            // one follows gravityDirection and looks at neither. Two sugars met here add 200, and
            // reaching a sugarDropSlot there adds 100 more, 300 in all.
            for (Slot* s = c->slot.get(); s && s->chip() && !s->block && steps < walkLimit; ++steps) {
                if (s->chip()->chipType == "Sugar") ++sugars;
                s = s->slotGravity ? (*s)[s->slotGravity->fallingDirection] : nullptr;
            }
            if (sugars == 0) continue;
            potential += 100 * sugars;
            steps = 0;
            for (Slot* s = c->slot.get(); s && steps < walkLimit; ++steps) {
                if (s->sugarDropSlot) {
                    potential += 100;
                    break;
                }
                s = s->slotGravity ? (*s)[s->slotGravity->gravityDirection] : nullptr;
            }
        }
    // Only cells still without jam earn the bonus.
    if (HasFlag(goals, FieldTarget::Jam))
        for (Chip* c : dangered)
            if (Jam::GetType(c->slot.get()).empty()) potential += 100;
    if (HasFlag(goals, FieldTarget::Stone))
        for (Chip* c : dangered)
            if (c->IsStone()) potential += 100;
    if (HasFlag(goals, FieldTarget::Bunny))
        for (Chip* c : dangered)
            if (c->IsBunny()) potential += 100;
    return potential;
}

// ---- destroy protocol ---------------------------------------------------------------------------------
void Chip::DestroyChip() {
    if (!destroyable || destroying) return;
    if (Slot* s = slot.get()) {
        // The reference is held across BlockCrush because the hit may remove the block. It then
        // reads as none, and the chip goes on to be destroyed itself.
        if (Engine::Ref<IBlock> block = s->block) {
            block->BlockCrush(true);
            // The blocker took the hit for the piece it holds.
            if (block && block->CanItContainChip()) return;
        }
    }
    // Set before the routine starts, so a chip hit twice in one blast is destroyed and counted
    // once.
    destroying = true;
    StartCoroutine(DestroyRoutine());
}

Engine::Routine Chip::DestroyRoutine() {
    // A destroyed colour piece leaves jam in its cell: the kind it was given, else its cell's own.
    if (jamType.empty()) jamType = Jam::GetType(slot);
    // Jam is laid before the kind's routine runs, because that routine may take the chip out of
    // its cell, as ColorBomb's does, and the slot would then be empty.
    if (IsColored()) Jam::JamIt(slot, jamType);
    if (IChipLogic* kind = logic.get()) co_await kind->Destroying();
    // The kind may keep the chip (a bomb made in this event, a stone that only lost a level).
    if (!destroying) co_return;
    CountGoals();
    gameObject->world->Destroy(gameObject);
}

void Chip::CountGoals() {
    SessionAssistant* session = SessionAssistant::main;
    const LevelProfile* level = LevelProfile::main.get();
    if (!session) return;
    // Counters stop at 0, so pieces destroyed after a goal is met do not push it below.
    auto decrease = [](int32_t& counter) {
        if (counter > 0) counter -= 1;
    };
    if (IsColored()) {
        decrease(session->countOfEachTargetCount[static_cast<size_t>(id)]);
        // The boss goes before the bunny: a bunny in a boss colour lowers its colour count and the
        // boss count, but not the bunny count.
        if (IsBossColor())
            decrease(session->bossCountRemain);
        else if (IsBunny() && level && level->bunnyPortion != 0)
            decrease(session->bunnyCountRemain);
    } else if (IsStone() && level && level->stonePortion != 0) {
        decrease(session->stoneCountRemain);
    }
}

void Chip::HideChip(bool /*collection*/) {
    if (destroying) return;
    // Must come before the chip leaves its cell, or Falling would take it for a lost piece and
    // destroy it with goals and jam. The destroyable flag is not asked here, which ColorBomb's mix
    // relies on.
    destroying = true;
    ParentRemove();
    StartCoroutine(HideRoutine());
}

Engine::Routine Chip::HideRoutine() {
    Engine::RoutineHandle shrinking = Minimize();
    co_await shrinking;
    gameObject->world->Destroy(gameObject);
}

Engine::RoutineHandle Chip::Minimize() { return StartCoroutine(MinimizeRoutine()); }

Engine::Routine Chip::MinimizeRoutine() {
    // At 6 units per second a full-size chip is gone in about 0.17 s, or 9 frames of 0.02 s. Only
    // x ends the loop, so the axes should be equal, as Reset leaves them.
    while (transform->localScale.x != 0) {
        transform->localScale = StepTowards(transform->localScale, Vector3::zero(), 6 * Engine::Time::smoothDeltaTime);
        co_await Engine::NextFrame{};
    }
}

void Chip::ParentRemove() {
    if (Slot* s = slot.get()) s->SetChip(nullptr);
}

// Adds to the score rather than setting it. If scoreC were 10, an s of 0.25 would give 2.5 and add
// 3, since lround rounds halves away from zero.
void Chip::SetScore(float s) {
    SessionAssistant* session = SessionAssistant::main;
    if (!session) return;
    session->bombsCount += s;
    session->score += static_cast<int32_t>(std::lround(static_cast<float>(SessionAssistant::scoreC) * s));
}

void Chip::Flashing(int32_t eventCount) { StartCoroutine(FlashingRoutine(eventCount)); }

Engine::Routine Chip::FlashingRoutine(int32_t eventCount) {
    // The hint loops until the session's eventCount differs from the one passed in; if it already
    // differs, or there is no session, the clip is stopped at once.
    Play(ani_hint, true);
    SetSortingLayer("Chips", 20);
    while (SessionAssistant::main && SessionAssistant::main->eventCount == eventCount) co_await Engine::NextFrame{};
    Stop();
}

// Undoes a shrink and the destroying mark. The cell, colour, speed and the busy and gravity flags
// stay as they were.
void Chip::Reset() {
    transform->localScale = Vector3::one();
    movementID = 0;
    destroying = false;
    transform->localEulerAngles = Vector3::zero();
}

// ---- animation --------------------------------------------------------------------------------------
void Chip::Play(std::string_view clip_name, bool loop) {
    // The name is kept even when the skeleton lacks the clip. IsPlaying then answers false, so
    // loops that wait for the end of a clip finish at once.
    current_clip = std::string(clip_name);
    clips_isplaying[current_clip] = false;
    Engine::SkeletonAnimation* a = anim.get();
    // A clip the skeleton lacks plays nothing and never counts as playing.
    if (!a || !a->HasAnimation(clip_name)) return;
    a->SetAnimation(0, clip_name, loop);
    StartCoroutine(PlayTracking(current_clip, loop));
}

// Takes the name by value because current_clip may change while this routine is still waiting.
Engine::Routine Chip::PlayTracking(std::string clip_name, bool loop) {
    Engine::SkeletonAnimation* a = anim.get();
    if (!clips_isplaying.Find(clip_name) || !a) co_return;
    std::shared_ptr<Engine::TrackEntry> entry = a->GetCurrent(0);
    if (!entry) co_return;
    clips_isplaying[clip_name] = true;
    auto finished = [entry]() { return entry->complete || entry->completedCycles > 0; };
    // A clip replaced on the track before it completed has ended too; waiting for its completion
    // would leave it marked as playing for good, and everything waiting on it with it.
    auto ended = [this, entry, finished]() { return finished() || !anim || anim->GetCurrent(0) != entry; };
    co_await Engine::WaitUntil(ended);
    if (finished()) {
        // The first completed cycle ends the tracking: a one-shot clip is marked as over, a
        // looping one stays marked as playing.
        clips_isplaying[clip_name] = loop;
    } else if (anim) {
        // If the same clip was started again, the newer tracker owns the flag and this one must
        // leave it alone.
        auto current = anim->GetCurrent(0);
        if (!current || current->animation != clip_name) clips_isplaying[clip_name] = false;
    }
}

// Sets the basic clip without a tracker, so this run is not marked as playing.
void Chip::Stop() {
    current_clip = std::string(ani_basic);
    if (Engine::SkeletonAnimation* a = anim.get(); a && a->HasAnimation(ani_basic)) a->SetAnimation(0, ani_basic, false);
}

void Chip::SetSkin(std::string_view skinName) {
    if (Engine::SkeletonAnimation* a = anim.get()) a->SetSkin(skinName);
}

bool Chip::IsPlaying(std::string_view clip_name) const {
    const bool* playing = clips_isplaying.Find(clip_name);
    return playing && *playing;
}

bool Chip::IsPlaying() const { return !current_clip.empty() && IsPlaying(current_clip); }

void Chip::SetSortingLayer(std::string_view layer, int order) {
    if (Engine::MeshRenderer* r = meshrend.get()) {
        r->sortingLayerName = std::string(layer);
        r->sortingOrder = order;
    }
}

}  // namespace Kestrel
