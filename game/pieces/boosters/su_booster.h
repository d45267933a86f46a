#pragma once
// A start booster on the board being built: it spends its item at once (it is spent even if the
// level is left before the effect), then waits for the tutorial, the interface and a still board
// and applies its effect. It lives under the board's root, so a board removed early takes it along.
#include <string>

#include "engine/component.h"
#include "engine/routine.h"

namespace Kestrel {

class SUBooster : public Engine::Component {
public:
    std::string id;
    float waitSeconds = 0;  // how long the board must have been still

    void Start() override;

protected:
    // Applies the effect; false when the board offers nothing to apply it to yet (no idle plain
    // chip for a bomb), and the booster tries again on the next still board.
    virtual bool Apply() = 0;

private:
    Engine::Routine Run();
};

}  // namespace Kestrel
