/*
 * Runs a chip's teleport as a coroutine over several frames. The chip is handed to the target cell
 * first, then shrinks, is centred there and grows back to its former scale, busy throughout. It is
 * held as a Ref and tested again after each wait, because it may be destroyed in the meantime.
 */
#include "game/pieces/animation_assistant.h"

#include "engine/game_object.h"
#include "engine/time.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"

namespace Kestrel {
using Engine::Vector3;

namespace {
Vector3 StepTowards(Vector3 v, Vector3 to, float step) {
    return {Engine::Mathf::MoveTowards(v.x, to.x, step), Engine::Mathf::MoveTowards(v.y, to.y, step),
            Engine::Mathf::MoveTowards(v.z, to.z, step)};
}
}  // namespace

void AnimationAssistant::Awake() { main = this; }

void AnimationAssistant::OnDestroy() {
    if (main == this) main = nullptr;
}

void AnimationAssistant::TeleportChip(Chip* chip, Slot* target) { StartCoroutine(Teleport(chip, target)); }

Engine::Routine AnimationAssistant::Teleport(Engine::Ref<Chip> chip, Engine::Ref<Slot> target) {
    Chip* c = chip.get();
    Slot* t = target.get();
    if (!c || !c->slot || c->destroying || !t || t->chip() || t->block) co_return;
    const Vector3 scale = c->transform->localScale;
    t->SetChip(c);
    c->SetBusy(true);
    while (chip && chip->transform->localScale.x != 0) {
        // At 60 frames a second the step is a third, so a scale of 1 takes about three frames.
        chip->transform->localScale = StepTowards(chip->transform->localScale, {0, 0, 1}, 20 * Engine::Time::smoothDeltaTime);
        co_await Engine::NextFrame{};
    }
    if (!chip) co_return;
    // Moved while its width is zero, so the jump is not seen.
    chip->transform->localPosition = Vector3::zero();
    while (chip) {
        chip->transform->localScale = StepTowards(chip->transform->localScale, scale, 20 * Engine::Time::smoothDeltaTime);
        // MoveTowards ends exactly on its target, so this equality is reached.
        if (chip->transform->localScale.x == scale.x) {
            chip->SetBusy(false);
            co_return;
        }
        co_await Engine::NextFrame{};
    }
}

}  // namespace Kestrel
