#pragma once
// The balance of a duel: how many cells carry the player's jam "Jam A" and how many the
// opponent's "Jam B", and whose turn it is. The counts are shared with the session (the duel goal
// is decided on them); the panel keeps them current while it is shown and moves its bar towards
// the player's share of the jam.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
class SkeletonAnimation;
}  // namespace Engine

class DuelTargetPanel : public Engine::Component {
public:
    // Cells whose jam is "Jam A" / "Jam B".
    static inline int32_t jamAcount = 0;
    static inline int32_t jamBcount = 0;
    // The player moves now: a match spreads the player's jam. Off while the opponent moves.
    static inline bool playerTurn = true;

    // Recounts the two jams on the board into jamAcount and jamBcount.
    static void CountJams();

    Engine::Ref<Engine::Image> progressBar;  // its fill shows the player's share
    float progress = 0.5f;                   // share shown
    float target = 0.5f;                     // share to move towards
    Engine::Ref<Engine::SkeletonAnimation> player;
    Engine::Ref<Engine::SkeletonAnimation> ai;

    // The page element's behaviour. Its children are the bar (an image, "bar", default "Bar") and
    // the two portraits ("player" and "ai", default "Player" and "AI").
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Engine::Routine Counting();
    uint64_t shownBoard_ = 0;  // the board the bar last showed
    // The bar and the portraits are shown only on a duel level.
    void ShowParts(bool visible);
};

}  // namespace Kestrel
