#pragma once
// The rectangle the level screen reserves for the board, in interface units. The board camera
// frames the board into it.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace Kestrel {

class FieldArea : public Engine::Component {
public:
    static inline Engine::Ref<FieldArea> main;
    static inline Engine::Vector2 position;     // anchored position within the parent
    static inline Engine::Vector2 size;         // the area's size
    static inline Engine::Vector2 screen_size;  // the parent's size

    // Re-reads size, position and the parent's size from the layout.
    void UpdateParameters();

    void Awake() override;
    void OnEnable() override;
};

}  // namespace Kestrel
