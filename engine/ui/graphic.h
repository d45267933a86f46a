#pragma once
// Visible interface elements: images and text. A graphic with `raycastTarget` blocks the board
// underneath it (the pointer-over-interface query).
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace Kestrel::Engine {

class RectTransform;

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // Every enabled graphic on an active object, in the order they were enabled.
    static const std::vector<Graphic*>& All() { return all_; }
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Graphic*> all_;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    bool preserveAspect = false;
};

class Text : public Graphic {
public:
    enum class Align { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
    std::string text;
    int fontSize = 32;
    Align alignment = Align::MiddleCenter;
    bool bold = false;
    bool outline = false;  // a dark outline and shadow, for a text over a busy picture
    std::string font;  // family; "" = the game's default with fallbacks
    Text() { raycastTarget = false; }
};

}  // namespace Kestrel::Engine
