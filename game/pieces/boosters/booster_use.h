#pragma once
// The confirm button of the booster page "BoosterUse": boosters that need no target (the
// shaker) wait for it.
#include <cstdint>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class Button;
}

class BoosterUse : public Engine::Component {
public:
    // Set by a confirmation; the waiting booster clears it when it takes it.
    static inline bool busy = false;

    Engine::Ref<Engine::Button> button;  // found (or added) on creation; a click confirms

    static void UseItem() { busy = true; }

    void Awake() override;
    void OnDestroy() override;

private:
    uint64_t clickToken_ = 0;
};

// The close button of the booster pages: back to the board ("Field"), which cancels a booster
// that has not started its effect, or back to the page the booster shop was opened from.
class BoosterPageClose : public Engine::Component {
public:
    bool previous = false;  // the page before, rather than the board
    Engine::Ref<Engine::Button> button;

    void Close();

    void Awake() override;
    void OnDestroy() override;

private:
    uint64_t clickToken_ = 0;
};

}  // namespace Kestrel
