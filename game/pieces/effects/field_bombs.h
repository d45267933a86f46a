#pragma once
// The bomb shower of time-limited levels: a colour strike from the bomb meter that hits every
// chip of one colour on the board with lightning and then destroys them.
#include "engine/component.h"
#include "engine/routine.h"

namespace Kestrel {

class FieldBombs : public Engine::Component {
public:
    void Start() override;

private:
    Engine::Routine Strike();
};

}  // namespace Kestrel
