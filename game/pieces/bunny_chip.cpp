/*
 * Gives the bunny piece its chip type, its worth as a move and its removal. Destroying takes the
 * chip off the field's count and then branches on the session's bunnyCountRemain: a bunny still
 * wanted flies to its goal icon, another plays its death clip. Both ways end by destroying the
 * object.
 */
#include "game/pieces/bunny_chip.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/board/field.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/profile/achievement_events.h"
#include "game/session/session_assistant.h"
#include "game/pieces/goal_icons.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void BunnyChip::Awake() {
    IChipLogic::Awake();
    if (Chip* c = GetChip()) c->chipType = "BunnyChip";
}

Chip* BunnyChip::GetChip() {
    if (!chip_) chip_ = GetComponent<Chip>();
    return chip_.get();
}

std::vector<Chip*>& BunnyChip::GetDangeredChips(std::vector<Chip*>& stack) {
    Chip* c = GetChip();
    // The chip joins the stack only once, so a stack handed from piece to piece gets no
    // duplicates.
    if (c && std::find(stack.begin(), stack.end(), c) == stack.end()) stack.push_back(c);
    return stack;
}

int BunnyChip::GetPotencial() {
    const LevelProfile* level = LevelProfile::main.get();
    const SessionAssistant* session = SessionAssistant::main;
    // Worth 5 while the level's target includes bunnies and at least one remains to be collected,
    // otherwise 1.
    const bool wanted = level && HasFlag(level->target, FieldTarget::Bunny) && session && session->bunnyCountRemain > 0;
    return wanted ? 5 : 1;
}

Engine::Routine BunnyChip::Destroying() {
    Chip* c = GetChip();
    if (!c) co_return;
    c->SetBusy(true);
    AudioAssistant::Shot("BunnyCrush");
    co_await Engine::WaitForSeconds(SessionAssistant::GetDelayTime(0.1f));
    if (FieldAssistant* fa = FieldAssistant::main; fa && fa->field) fa->field->DecChipsCount(c->id);

    const SessionAssistant* session = SessionAssistant::main;
    if (!session || session->bunnyCountRemain <= 0) {
        // No bunny left to collect: it leaves where it is (or on its way to its target).
        if (Slot* t = target.get()) Engine::DOMove(transform, t->transform->position(), 0.5f)->SetEase(Engine::Ease::InOutQuad);
        c->Play(Chip::ani_death);
        while (c->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};
        // Here the chip leaves its parent only after the clip, while a collected one leaves before
        // its flight.
        c->ParentRemove();
    } else {
        // Collected: it hops off to its goal icon.
        c->ParentRemove();
        // Without a goal icon the flight is skipped and the bunny is removed at once.
        if (Engine::Transform* icon = GoalIcons::GetTargetItem("BunnyChip")) {
            c->SetSortingLayer("UI", 10);
            c->Play(Chip::ani_basic2, true);
            // Read before the flight, so the bunny ends exactly on this point afterwards.
            const Engine::Vector3 at = GoalIcons::TargetPosition(icon);
            auto landed = GoalIcons::FlyTo(transform, icon)->WaitForCompletion();
            co_await landed;
            transform->SetPosition(at);
        }
    }
    c->SetBusy(false);
    AchievementEvents::Register("collect_bonbon");
    gameObject->world->Destroy(gameObject);
}

}  // namespace Kestrel
