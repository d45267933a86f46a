/*
 * Sends a handful of coins along curved paths to the coin target. The static call creates them
 * with a shared start point; each then runs its own coroutine with a random speed and bend, plays
 * a sound on arrival and destroys itself.
 */
#include "game/hud/coin_bubble.h"

#include <algorithm>
#include <cmath>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/world.h"
#include "game/utils/utils.h"
#include "game/hud/ui_effects.h"
#include "game/shell/audio_assistant.h"

namespace Kestrel {
using Engine::Vector2;

int CoinBubble::Bubbling(Engine::Transform* start, int count) {
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    if (!content || !start) return 0;
    const Vector2 from = UIEffects::CanvasPoint(start);
    int made = 0;
    // Capped at maxCreation, so a large reward does not flood the screen; the return value is the
    // number really made, which may be below count.
    for (int i = 0; i < std::min(count, maxCreation); ++i) {
        CoinBubble* coin = content->GetItem<CoinBubble>("CoinBubble");
        if (!coin) break;
        coin->start = from;
        coin->target = UIEffects::targetCoin;
        ++made;
    }
    return made;
}

void CoinBubble::Start() {
    if (Engine::Transform* slot = UIEffects::uiSlot.get()) transform->SetParent(slot, false);
    transform->localScale = Engine::Vector3::one();
    UIEffects::PlaceAt(transform, start);
    StartCoroutine(Fly());
}

Engine::Routine CoinBubble::Fly() {
    // Asked again every frame, so the coin follows a target that moves and turns back to its start
    // if the target disappears.
    auto aim = [this] { return target ? UIEffects::CanvasPoint(target.get()) : start; };
    const Vector2 to = aim();
    const float distance = (to - start).magnitude() / UIEffects::kUnitsPerFlightUnit;
    // Guards the divisions by distance below; a coin already at its target goes straight to the
    // sound.
    if (distance > 1e-4f) {
        // Dividing by the distance makes t run from 0 to 1 at an even pace: a distance of 2 with a
        // draw of 4 gives 2 per second, a flight of 0.5 s.
        const float speed = Engine::Random::Range(2.5f, 5.f) / distance;
        float side = Engine::Random::Range(0.1f, 0.2f);
        if (Engine::Random::value() > 0.5f) side = -side;
        const Vector2 dir = (to - start) / (distance * UIEffects::kUnitsPerFlightUnit);
        // A vector at right angles to the path, 10 to 20 % of its length, to either side.
        const Vector2 bend = Vector2{-dir.y, dir.x} * (distance * UIEffects::kUnitsPerFlightUnit * side);
        float t = 0;
        while (t < 1) {
            t += Engine::Time::deltaTime * speed;
            const float k = std::clamp(Utils::EasingFunctions::easeInOutQuad(t), 0.f, 1.f);
            // The sine is 0 at both ends, so the bend fades out and the coin lands on the target.
            // The last step can carry t past 1, hence the limit.
            const Vector2 end = aim() + bend * std::sin(std::min(t, 1.f) * Engine::Mathf::PI);
            UIEffects::PlaceAt(transform, start + (end - start) * k);
            co_await Engine::NextFrame{};
        }
    }
    AudioAssistant::Shot("Buy");
    gameObject->world->Destroy(gameObject);
}

}  // namespace Kestrel
