#pragma once
// What is drawn is data: game code sets renderer components, the platform draws them and the
// headless run draws nothing. Draw order is (sorting layer, order in layer, creation).
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace Kestrel::Engine {

// The ordered table of sorting layers; an unknown name sorts as "Default".
class SortingLayer {
public:
    static const std::vector<std::string>& Layers();
    static int GetLayerValueFromName(std::string_view name);
};

class Renderer : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool visible = true;  // drawn when also enabled and active

    int sortingLayerValue() const { return SortingLayer::GetLayerValueFromName(sortingLayerName); }
    // Every enabled renderer on an active object, in creation order.
    static const std::vector<Renderer*>& All() { return all_; }

    void OnEnable() final;
    void OnDisable() final;

private:
    static inline std::vector<Renderer*> all_;
    size_t allIndex_ = static_cast<size_t>(-1);
};

// A named sprite; the platform draws the art of that name at `size` world units.
class SpriteRenderer : public Renderer {
public:
    std::string sprite;
    Color color;
    Vector2 size{1, 1};
    bool flipX = false;
    bool flipY = false;
};

// A polyline, as lightning bolts use.
class LineRenderer : public Renderer {
public:
    std::vector<Vector3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor;
    Color endColor;
    bool useWorldSpace = true;
    std::string texture;  // art name sampled along the line ("" = plain)

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    void SetPosition(int i, Vector3 p) {
        if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
    }
};

// The draw slot of a skeletal animation or particle effect on the same object.
class MeshRenderer : public Renderer {};

// Text placed in the world (score popups over the board).
class TextMesh : public Renderer {
public:
    std::string text;
    float characterSize = 0.3f;  // world units per line
    Color color;
    Vector2 anchor{0.5f, 0.5f};
    bool bold = true;
};

}  // namespace Kestrel::Engine
