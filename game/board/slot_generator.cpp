/*
 * Refills a cell through which pieces enter the board. Awake marks the cell as a generator; Update
 * then waits until the session is enabled, the cell is empty and unblocked, and no gravity blocker
 * is held, and asks FieldAssistant for one piece. A sugar drop that is due goes first, then a
 * stone, then a buddy generator piece, else a simple one.
 */
#include "game/board/slot_generator.h"

#include "engine/random.h"
#include "engine/time.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/board/slot_gravity.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/piece_kinds.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

void SlotGenerator::Awake() {
    slot = GetComponent<Slot>();
    if (slot) slot->generator = true;
}

void SlotGenerator::Update() {
    SessionAssistant* session = SessionAssistant::main;
    Slot* s = slot.get();
    FieldAssistant* fa = FieldAssistant::main;
    if (!session || !session->enabled() || !s || s->chip() || s->block || !Chip::gravityBlockers.empty()) return;
    if (!fa) return;
    const float now = Engine::Time::time;
    // lastTime starts at -10, so the first piece is not held back; later requests stay at least
    // `delay` apart.
    if (now < lastTime + delay) return;
    lastTime = now;

    const Side gravity = s->slotGravity ? s->slotGravity->gravityDirection : Side::Bottom;
    const Utils::int2 up = Utils::Utils::SideOffset(Utils::Utils::MirrorSide(gravity));
    const Engine::Vector3 spawn = transform->position() + Engine::Vector3(static_cast<float>(up.x), static_cast<float>(up.y), 0) * 0.4f;
    const LevelProfile* level = LevelProfile::main.get();
    const FieldTarget goals = level ? level->target : FieldTarget::None;

    // Sugar drops come while the goal still needs them and none is on the board, paced by how much
    // of the limit is left.
    if (HasFlag(goals, FieldTarget::SugarDrop) && session->creatingSugarDropsCount > 0) {
        const PieceKind* sugar = PieceKinds::Find("Sugar");
        // With 5 drops targeted and 5 left to create the threshold is 0.6 + 0.4 = 1.0; with 2 left
        // it is 0.64, so later drops wait for a lower resource.
        if (sugar && sugar->liveCount && sugar->liveCount() == 0 && level->targetSugarDropsCount != 0 &&
            session->GetResource() <= static_cast<float>(session->creatingSugarDropsCount) * 0.6f /
                                              static_cast<float>(level->targetSugarDropsCount) +
                                          0.4f) {
            session->creatingSugarDropsCount -= 1;
            fa->GetSugarChip(s->coord, spawn);
            return;
        }
    }

    Chip* created = nullptr;
    // The bunny draw is made only after the stone draw fails: portions 0.1 and 0.2 give bunnies a
    // chance of 0.9 * 0.2 = 0.18.
    const float stonePortion = level ? level->stonePortion : 0.f;
    const float bunnyPortion = level ? level->bunnyPortion : 0.f;
    // A portion of 0 means none at all: the draw is inclusive of 0.
    if (float u = Engine::Random::value(); stonePortion > 0 && u <= stonePortion) {
        created = fa->GetNewStone(s->coord, spawn, level->stonePortionLevel);
    } else if (float v = Engine::Random::value(); bunnyPortion > 0 && v <= bunnyPortion) {
        created = fa->GetNewBuddyGeneratorChip(s->coord, spawn, generatorId);
    } else {
        created = fa->GetNewSimpleGeneratorChip(s->coord, spawn, generatorId);
    }
    // -1 lifts the restriction again. The sugar branch returns before this and leaves the value as
    // it was.
    generatorId = session->isBurstTime && created ? session->GetRestoreColorMask(created->id) : -1;
}

}  // namespace Kestrel
