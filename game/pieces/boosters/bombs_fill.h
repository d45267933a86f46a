#pragma once
// The bomb meter of timed levels: fills as score credits add to the session's bombsCount, never
// in jumps (it moves by at most 30 % of the meter per second of real time), and plays its
// animation while the meter is full. Its fill image is where the bomb shower starts.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace Kestrel {

namespace Engine {
class Image;
class SkeletonAnimation;
class Transform;
struct TrackEntry;
}  // namespace Engine

class BombsFill : public Engine::Component {
public:
    static constexpr float kFillPerSecond = 0.3f;  // of the meter's size

    Engine::Ref<Engine::Image> imgFill;
    Engine::Ref<Engine::SkeletonAnimation> anim;
    static inline Engine::Ref<Engine::Transform> boosterTransform;
    float target = 0;
    float current = 0;
    std::shared_ptr<Engine::TrackEntry> entry;
    std::string animationName = "wing_jump";

    void OnEnable() override;
    void Update() override;
    void Play();

    // The meter's size (the project's bombs_max).
    static float Max();

private:
    void ShowFill();
};

}  // namespace Kestrel
