#pragma once
// A reward display that follows the clock (a timer, a button that becomes ready, a badge):
// refreshed when shown and once a second of real time while it is.
#include "engine/component.h"
#include "engine/routine.h"

namespace Kestrel {

class TimedRefresh : public Engine::Component {
public:
    void OnEnable() override;
    virtual void Refresh() = 0;

private:
    Engine::Routine EverySecond();
};

}  // namespace Kestrel
