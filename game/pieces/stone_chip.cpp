/*
 * Runs a stone through its hits. Each run of Destroying is one hit: above level 1 it lowers the
 * level, redraws through Initialize and makes the chip ready to be struck again, and at level 1 it
 * breaks the stone and destroys the object. The counter label is built hidden by AddTo and shown
 * by Initialize once the level calls for it.
 */
#include "game/pieces/stone_chip.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/board/level_profile.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/pieces/goal_icons.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

StoneChip* StoneChip::AddTo(Engine::GameObject& go) {
    auto* stone = go.AddComponent<StoneChip>();
    Engine::GameObject* label = go.world->CreateGameObject("Counter", go.transform);
    auto* text = label->AddComponent<Engine::TextMesh>();
    // Drawn over the stone itself.
    text->sortingLayerName = "Chips";
    text->sortingOrder = 1;
    label->SetActive(false);
    stone->txtCounter = text;
    return stone;
}

void StoneChip::Initialize() {
    // Set before the label is checked, so a stone without a counter still changes its skin.
    if (Chip* c = chip()) c->SetSkin(level < 2 ? "basic" : "basic_bomb");
    Engine::TextMesh* label = txtCounter.get();
    if (!label) return;
    const bool shown = level > 1;
    label->gameObject->SetActive(shown);
    if (!shown) return;
    label->text = std::to_string(level);
    Engine::Transform* t = label->transform;
    // A hit within the 0.5 s of the last punch would otherwise start from a half-swollen label;
    // the old tween is stopped and the scale reset first.
    Engine::DOKill(t);
    t->localScale = Engine::Vector3::one();
    // The label may be destroyed before the punch ends, so the callback tests a Ref and not a bare
    // pointer.
    Engine::Ref<Engine::Transform> settled(t);
    Engine::DOPunchScale(t, Engine::Vector3::one(), 0.5f, 5, 1)->OnComplete([settled] {
        if (settled) settled->localScale = Engine::Vector3::one();
    });
}

std::vector<Chip*>& StoneChip::GetDangeredChips(std::vector<Chip*>& stack) {
    Chip* c = chip();
    if (c && std::find(stack.begin(), stack.end(), c) == stack.end()) stack.push_back(c);
    return stack;
}

int StoneChip::GetPotencial() {
    const LevelProfile* level = LevelProfile::main.get();
    const SessionAssistant* session = SessionAssistant::main;
    // Worth 5 only while stones are a target and some remain; with stoneCountRemain at 0 it is 1
    // even on a stone level.
    const bool wanted = level && HasFlag(level->target, FieldTarget::Stone) && session && session->stoneCountRemain > 0;
    return wanted ? 5 : 1;
}

Engine::Routine StoneChip::Destroying() {
    Chip* c = chip();
    if (!c) co_return;
    c->SetBusy(true);
    c->SetScore(1);
    AudioAssistant::Shot("StoneCrush");
    if (level > 1) {
        // Not the last hit: the stone stays, one level lighter, and the protocol keeps it.
        c->Play(Chip::ani_hit);
        // From level 3 the counter drops to 2; from level 2 it drops to 1, which hides the label
        // and selects "basic".
        level -= 1;
        Initialize();
        c->SetBusy(false);
        // Left set, this would make later strikes pass the stone over, as the rainbow does with
        // chips already being destroyed.
        c->destroying = false;
        co_return;
    }

    if (Engine::TextMesh* label = txtCounter.get()) label->gameObject->SetActive(false);
    if (Engine::Transform* icon = GoalIcons::GetTargetItem("Stone")) {
        // To its goal icon, and breaks there.
        c->ParentRemove();
        c->SetSortingLayer("UI", 10);
        auto landed = GoalIcons::FlyTo(transform, icon)->WaitForCompletion();
        co_await landed;
        c->Play(Chip::ani_death);
        while (c->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};
        c->SetBusy(false);
        gameObject->world->Destroy(gameObject);
        co_return;
    }
    // No goal icon: the stone breaks where it is.
    c->Play(Chip::ani_death);
    // Holds the stone for this moment even if the animation ends sooner.
    co_await Engine::WaitForSeconds(0.1f);
    while (c->IsPlaying(Chip::ani_death)) co_await Engine::NextFrame{};
    c->ParentRemove();
    c->SetBusy(false);
    gameObject->world->Destroy(gameObject);
}

}  // namespace Kestrel
