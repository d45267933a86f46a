#include "game/pieces/effects/field_bombs.h"

#include <optional>
#include <vector>

#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/board/slot.h"
#include "game/pieces/boosters/bombs_fill.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"
#include "game/pieces/effects/lightning.h"
#include "game/pieces/piece_tools.h"
#include "game/pieces/simple_chip.h"
#include "game/pieces/goal_icons.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {

void FieldBombs::Start() {
    if (Engine::GameObject* root = Slot::folder.get()) transform->SetParent(root->transform);
    // The strike leaves from the bomb meter that filled up (a page without a meter leaves it
    // where it was made).
    if (Engine::Transform* meter = BombsFill::boosterTransform.get())
        transform->SetPosition(GoalIcons::TargetPosition(meter));
    transform->localScale = Engine::Vector3::one();
    if (auto* anim = GetComponent<Engine::SkeletonAnimation>(); anim && anim->HasAnimation("play"))
        anim->SetAnimation(0, "play", true);
    StartCoroutine(Strike());
}

Engine::Routine FieldBombs::Strike() {
    // The colour of a plain chip drawn from the board; a board without plain chips gives no
    // colour, and the shower only waits out its delays.
    std::optional<int32_t> colour;
    if (SimpleChip* pick = Utils::Utils::GetRandom(PieceTools::BoardSimpleChips()))
        if (Chip* c = pick->chip()) colour = c->id;

    const PieceTools::AntifreezeHold hold;
    AudioAssistant::Shot("RainbowHeartCrush");

    std::vector<Engine::Ref<Slot>> cells;
    for (auto& [position, ref] : Slot::all) cells.push_back(ref);
    std::vector<Engine::Ref<Chip>> targets;
    for (const Engine::Ref<Slot>& ref : cells) {
        Slot* cell = ref.get();
        Chip* held = cell ? cell->chip() : nullptr;
        if (!colour || !held || held->id != *colour) continue;
        co_await PieceTools::Delay(0.02f);
        cell = ref.get();
        held = cell ? cell->chip() : nullptr;
        if (!held) continue;
        Lightning::CreateLightning(3, transform, held->transform, PieceTools::TintOf(held));
        targets.emplace_back(held);
    }

    co_await PieceTools::Delay(0.1f);
    PieceTools::EventCounter();

    for (const Engine::Ref<Chip>& ref : targets) {
        Chip* t = ref.get();
        if (!t || t->destroying) continue;
        t->SetScore(0.3f);
        t->DestroyChip();
        co_await PieceTools::Delay(0.02f);
    }

    co_await PieceTools::Delay(0.1f);
    gameObject->world->Destroy(gameObject);
}

}  // namespace Kestrel
