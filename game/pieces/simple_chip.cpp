/*
 * Plays the end of a plain coloured piece. After a short effect the piece leaves its cell and is
 * taken off the field's count. It then goes one of three ways: to its goal icon, to the cell of a
 * bomb being made, or through its death animation. All three meet again at the end, where the
 * piece is released and destroyed.
 */
#include "game/pieces/simple_chip.h"

#include <algorithm>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/board/field.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/session/boss_ai.h"
#include "game/profile/achievement_events.h"
#include "game/session/session_assistant.h"
#include "game/pieces/goal_icons.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

std::vector<Chip*>& SimpleChip::GetDangeredChips(std::vector<Chip*>& stack) {
    Chip* c = chip();
    if (c && std::find(stack.begin(), stack.end(), c) == stack.end()) stack.push_back(c);
    return stack;
}

Engine::Routine SimpleChip::Destroying() {
    Chip* c = chip();
    if (!c) co_return;
    c->SetBusy(true);
    if (Engine::ContentAssistant* content = Engine::ContentAssistant::main)
        if (Engine::GameObject* effect = content->GetItem("PuzzleEffect", c->transform->position())) {
            // Under the board's root the effect goes away with the board, even before its 1.5
            // seconds are up.
            if (Slot::folder) effect->transform->SetParent(Slot::folder->transform);
            effect->world->Destroy(effect, 1.5f);
        }
    AudioAssistant::Shot("ChipCrush");
    AudioAssistant::Shot("ChipCrushVoice");
    co_await Engine::WaitForSeconds(SessionAssistant::GetDelayTime(0.1f));

    c->ParentRemove();
    if (FieldAssistant* fa = FieldAssistant::main; fa && fa->field) fa->field->DecChipsCount(c->id);

    const SessionAssistant* session = SessionAssistant::main;
    // Collecting wins over flying to a bomb's cell. A colour counts while its goal still has
    // pieces left; the boss colour counts even without a session. IsColored is tested first
    // because the id is used as an index.
    const bool collected =
        (c->IsColored() && session && session->countOfEachTargetCount[static_cast<size_t>(c->id)] > 0) || c->IsBossColor();
    if (collected) {
        // Collected chips fly to their goal icon; without an icon the chip leaves at once.
        const std::string key = c->IsBossColor() ? "Boss" : std::string(Chip::chipTypes[static_cast<size_t>(c->id)]);
        if (Engine::Transform* icon = GoalIcons::GetTargetItem(key)) {
            c->SetSortingLayer("UI", 10);
            c->Play(Chip::ani_collect);
            // Position and reference are both taken before the flight, as the icon may be gone
            // when the piece arrives. The piece can still be set down at the right spot, and the
            // boss is only told of the hit if it still exists.
            const Engine::Vector3 at = GoalIcons::TargetPosition(icon);
            const Engine::Ref<Engine::Transform> landing = icon;
            auto landed = GoalIcons::FlyTo(transform, icon)->WaitForCompletion();
            co_await landed;
            transform->SetPosition(at);
            if (Engine::Transform* still = landing.get(); still && key == "Boss")
                if (BossAI* boss = still->GetComponent<BossAI>()) boss->OnHit();
        }
    } else if (Slot* t = target.get()) {
        // Reached only when the piece is not collected: it slides into the new bomb's cell in 0.3
        // seconds instead of playing its death animation.
        auto flight = Engine::DOMove(transform, t->transform->position(), 0.3f);
        flight->SetEase(Engine::Ease::InOutQuad);
        auto landed = flight->WaitForCompletion();
        co_await landed;
    } else {
        c->Play(Chip::ani_death);
        while (c->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};
    }
    c->SetBusy(false);
    // Registered once for each piece that gets this far, whichever way it went.
    AchievementEvents::Register("collect_bonbon");
    gameObject->world->Destroy(gameObject);
}

}  // namespace Kestrel
