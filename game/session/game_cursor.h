#pragma once
// The marker on the selected cell.
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class SpriteRenderer;
}
class Slot;

class GameCursor : public Engine::Component {
public:
    Engine::Ref<Slot> selectedSlot;
    Engine::Ref<Engine::SpriteRenderer> sr;

    // Shows the marker on the cell (hides it for none) and remembers the cell.
    void SetSlot(Slot* slot);
    Slot* GetSlot() const;
    bool isActive() const { return GetSlot() != nullptr; }
    void SetSortLayer(std::string_view name, int order);

    void Awake() override;
};

}  // namespace Kestrel
