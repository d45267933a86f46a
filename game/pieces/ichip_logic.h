#pragma once
// What a piece is: every chip object carries the common Chip component and exactly one kind
// component implementing this interface.
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel {

class Chip;

class IChipLogic : public Engine::Component {
public:
    // The kind's destruction, run by the destroy protocol, which waits for its end.
    virtual Engine::Routine Destroying() = 0;
    virtual std::string GetChipType() = 0;
    // The chips destroying this one would destroy, added to `stack`.
    virtual std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) = 0;
    virtual bool IsMatchable() = 0;
    // False: a match containing this chip creates no bomb.
    virtual bool IsBombBreaker() = 0;
    virtual int GetPotencial() = 0;
    // Runs the kind's operation named `message` with `partner` (the mix routines of two special
    // pieces are sent this way by name). Each kind answers the names of its own table; false for
    // a name it does not offer.
    virtual bool SendMessage(std::string_view /*message*/, Chip* /*partner*/) { return false; }

    // The Chip of the same object.
    Chip* chip() const;

    void Awake() override;

protected:
    Engine::Ref<Chip> chip_;
};

}  // namespace Kestrel
