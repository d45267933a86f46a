#pragma once
// Alpha and hit-testing switch for a whole interface subtree.
#include "engine/component.h"

namespace Kestrel::Engine {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace Kestrel::Engine
