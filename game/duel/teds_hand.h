#pragma once
// The duel opponent's hand: it appears on the cell the opponent moves from, pointing the way of
// the swap, plays its gesture and half a second in makes the swap itself; it goes once the
// gesture has ended, which is what the opponent waits for.
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

namespace Engine {
class ContentAssistant;
class SkeletonAnimation;
}  // namespace Engine

class TedsHand : public Engine::Component {
public:
    // The gesture the hand plays.
    static constexpr const char* kGesture = "play";

    Engine::Ref<Engine::SkeletonAnimation> hand;

    // Starts the gesture for the opponent's move.
    void Play(const SessionAssistant::Move& move);

    // The template "TedsHand".
    static void RegisterTemplate(Engine::ContentAssistant& content);

    void Awake() override;

private:
    Engine::Routine HandRoutine(SessionAssistant::Move move);
    void SetShown(bool shown);
};

}  // namespace Kestrel
