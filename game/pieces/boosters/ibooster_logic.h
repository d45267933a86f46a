#pragma once
// The logic object of an in-level booster, created by its button together with the booster's
// page. While it lives the board's own input is off; it waits for the board to settle, lets the
// player choose, plays its character, applies the effect, spends the item and goes back to the
// board page. Any page change ends it: its own return to "Field", or the player leaving the
// booster page, which cancels it with nothing spent.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

namespace Engine {
class SkeletonAnimation;
}
class BoosterButton;
class Slot;

class IBoosterLogic : public Engine::Component {
public:
    Engine::Ref<BoosterButton> booster;
    bool turnOffController = true;

    // The booster whose logic runs now, if any.
    static IBoosterLogic* Running();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // A page was shown: the booster ends here.
    void Disable(const std::string& page);
    // What a kind puts back when it ends.
    virtual void Disable() {}
    void TurnController(bool on);
    virtual Engine::Routine Logic() = 0;

    bool ended() const { return ended_; }

protected:
    // Until the board has been still and in play for a tenth of a second.
    static Engine::Routine WaitStillBoard();
    // The cell under a press that began this frame, or none. Presses on the interface (the
    // booster page's own buttons) are not presses on the board.
    static Slot* PressedCell();
    // Plays `clip` once on the character and waits for its end (at once when it has no such clip).
    static Engine::Routine PlayOnce(Engine::Ref<Engine::SkeletonAnimation> character, std::string clip);
    static void SetVisible(const Engine::Ref<Engine::SkeletonAnimation>& character, bool visible);
    // The item's cost, once the effect has started: nothing under a tutorial.
    static void Consume(std::string_view item);
    // Marks the level as helped by a booster and goes back to the board page, which ends this
    // booster; when the interface is busy it waits for it.
    Engine::Routine Finish();

private:
    static inline Engine::Ref<IBoosterLogic> running_;
    uint64_t pageToken_ = 0;
    bool ended_ = false;
    std::string consumed_;  // the item the effect used, reported when the booster ends
};

}  // namespace Kestrel
