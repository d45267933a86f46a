#include "game/duel/teds_hand.h"

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/board/slot.h"
#include "game/utils/utils.h"
#include "game/pieces/chip.h"

namespace Kestrel {
namespace {
// The hand points down at rest; it turns to point the way the chip is pushed.
float Rotation(Utils::int2 step) {
    if (step == Utils::Utils::SideOffset(Side::Top)) return 180;
    if (step == Utils::Utils::SideOffset(Side::Bottom)) return 0;
    if (step == Utils::Utils::SideOffset(Side::Right)) return 90;
    if (step == Utils::Utils::SideOffset(Side::Left)) return -90;
    return 0;
}
}  // namespace

void TedsHand::Awake() { hand = GetComponent<Engine::SkeletonAnimation>(); }

void TedsHand::SetShown(bool shown) {
    if (auto* r = GetComponent<Engine::MeshRenderer>()) r->visible = shown;
}

void TedsHand::Play(const SessionAssistant::Move& move) { StartCoroutine(HandRoutine(move)); }

Engine::Routine TedsHand::HandRoutine(SessionAssistant::Move move) {
    SetShown(false);
    Slot* from = Slot::GetSlot(move.from);
    Slot* to = Slot::GetSlot(move.to);
    const Engine::Ref<Chip> a = from ? from->chip() : nullptr;
    const Engine::Ref<Chip> b = to ? to->chip() : nullptr;
    if (!a || !b || !a->slot || !b->slot) {
        // Nothing to point at: the opponent goes on without the gesture.
        gameObject->world->Destroy(gameObject);
        co_return;
    }
    transform->SetPosition(a->slot->transform->position());
    transform->localEulerAngles = Engine::Vector3(0, 0, Rotation(b->slot->coord - a->slot->coord));
    SetShown(true);
    std::shared_ptr<Engine::TrackEntry> gesture;
    if (Engine::SkeletonAnimation* anim = hand.get(); anim && anim->HasAnimation(kGesture))
        gesture = anim->SetAnimation(0, kGesture, false);
    co_await Engine::WaitForSeconds(SessionAssistant::GetDelayTime(0.5f));
    if (SessionAssistant* session = SessionAssistant::main) session->SwapByPlayer(a.get(), b.get(), true, true);
    while (gesture && !gesture->IsComplete()) co_await Engine::NextFrame{};
    gameObject->world->Destroy(gameObject);
}

void TedsHand::RegisterTemplate(Engine::ContentAssistant& content) {
    // The gesture must not outlast the swap it makes (0.5 s in, one swap long): the opponent
    // moves on when the hand is gone. A skeleton table entry of its own takes precedence.
    if (!Engine::SkeletonData::Find("TedsHand")) {
        Engine::SkeletonData data;
        data.name = "TedsHand";
        data.clips = {{kGesture, 0.5f, Engine::ClipEffect::Bounce}};
        Engine::SkeletonData::Register(std::move(data));
    }
    content.Register("TedsHand", [](Engine::World& world) {
        Engine::GameObject* go = world.CreateGameObject("TedsHand");
        go->SetActive(false);
        go->AddComponent<Engine::SkeletonAnimation>()->skeletonName = "TedsHand";
        auto* r = go->AddComponent<Engine::MeshRenderer>();
        r->sortingLayerName = "Effects";
        r->sortingOrder = 20;
        go->AddComponent<TedsHand>();
        go->SetActive(true);
        return go;
    });
}

}  // namespace Kestrel
