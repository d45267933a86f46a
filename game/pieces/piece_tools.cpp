/*
 * Helpers through which special pieces reach the board, the session and the content. They look up
 * the current board or session on each call and mostly do nothing, or return none, when it is
 * absent. The one state kept here is the count of antifreeze holds.
 */
#include "game/pieces/piece_tools.h"

#include <string>
#include <utility>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/pieces/simple_chip.h"
#include "game/session/session_assistant.h"

namespace Kestrel::PieceTools {

std::vector<Chip*> BoardChips() {
    std::vector<Chip*> out;
    // Without a board root the list is empty, so callers can loop over it unchecked.
    if (Engine::GameObject* root = Slot::folder.get()) root->GetComponentsInChildren(out);
    return out;
}

std::vector<SimpleChip*> BoardSimpleChips() {
    std::vector<SimpleChip*> out;
    if (Engine::GameObject* root = Slot::folder.get()) root->GetComponentsInChildren(out);
    return out;
}

bool InsideLevel(Utils::int2 coord) {
    const LevelProfile* level = LevelProfile::main.get();
    // The bounds are the last valid indices: a level 9 wide gives columns 0 to 8. With no level,
    // no coordinate is inside.
    return level && coord.IsItHit(0, 0, level->width - 1, level->height - 1);
}

Slot* CellOf(const Chip* chip) {
    if (!chip) return nullptr;
    if (Slot* own = chip->slot.get()) return own;
    Engine::Transform* parent = chip->transform->parent();
    return parent ? parent->gameObject->GetComponent<Slot>() : nullptr;
}

Engine::GameObject* SpawnEffect(std::string_view name, Engine::Vector3 position, float lifetime) {
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    Engine::GameObject* effect = content ? content->GetItem(name, position) : nullptr;
    if (!effect) return nullptr;
    if (Engine::GameObject* root = Slot::folder.get()) effect->transform->SetParent(root->transform);
    // With a lifetime of 0 or less nothing is scheduled, and removing the effect is left to the
    // caller or the board.
    if (lifetime > 0) effect->world->Destroy(effect, lifetime);
    return effect;
}

void EventCounter() {
    if (SessionAssistant* session = SessionAssistant::main) session->EventCounter();
}

void HitCell(Utils::int2 coord, bool radius, bool force) {
    if (FieldAssistant* fa = FieldAssistant::main) {
        fa->BlockCrush(coord, radius, force);
        fa->BiscuitCrush(coord);
    }
}

AntifreezeHold::AntifreezeHold() {
    // The count goes up even without a session, so that it always matches the destructor. With two
    // overlapping holds it reaches 2; the first to end leaves 1 and the flag stays on, the second
    // leaves 0 and clears it.
    ++holds_;
    if (SessionAssistant* session = SessionAssistant::main) session->isOnAntifreeze = true;
}

AntifreezeHold::~AntifreezeHold() {
    if (--holds_ > 0) return;
    if (SessionAssistant* session = SessionAssistant::main) session->isOnAntifreeze = false;
}

Engine::WaitForSeconds Delay(float seconds) { return Engine::WaitForSeconds(SessionAssistant::GetDelayTime(seconds)); }

void TakeCellJam(Chip* chip) {
    if (!chip) return;
    // A cell without jam leaves the piece's present jam as it was.
    if (std::string type = Jam::GetType(chip->slot.get()); !type.empty()) chip->jamType = std::move(type);
}

Engine::Color TintOf(const Chip* chip) {
    // The colour check comes first because the id is used as an index.
    return chip && chip->IsColored() ? Chip::colors[static_cast<size_t>(chip->id)] : Engine::Color::white();
}

}  // namespace Kestrel::PieceTools
