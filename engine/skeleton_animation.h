#pragma once
// Stand-in for a skeletal-animation runtime: named clips with durations on tracks, looping,
// skins and completion. Each clip carries a visual effect that the renderer samples, so that
// "hint" pulses and "death" shrinks without real skeletons.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/selectable.h"

namespace Kestrel::Engine {

enum class ClipEffect { None, Pulse, Shrink, Squash, Pop, Flap, Fade, Spin, Bounce, Shake, Grow, Glow };

bool ParseClipEffect(std::string_view name, ClipEffect& out);

struct SkeletonClip {
    std::string name;
    float duration = 0.5f;
    ClipEffect effect = ClipEffect::None;
};

// The clips and skins of one skeleton, registered once by name.
struct SkeletonData {
    std::string name;
    std::vector<SkeletonClip> clips;
    std::vector<std::string> skins;
    float size = 1;  // side of the art's square in world units at scale 1

    const SkeletonClip* FindClip(std::string_view clip) const;

    static void Register(SkeletonData data);
    static const SkeletonData* Find(std::string_view name);
    static void ClearRegistry();
};

struct TrackEntry {
    std::string animation;
    float duration = 0;
    float time = 0;  // time into the current cycle
    float delay = 0;
    float timeScale = 1;
    bool loop = false;
    bool complete = false;  // a non-looping entry reached its end
    int completedCycles = 0;
    ClipEffect effect = ClipEffect::None;
    std::function<void()> onComplete;  // each time a cycle ends

    bool IsComplete() const { return complete; }
    float Normalized() const { return duration > 0 ? time / duration : 1.f; }
};

class SkeletonAnimation : public Component {
public:
    std::string skeletonName;  // also the art drawn for it
    std::string skin = "default";
    float timeScale = 1;
    // Raised whenever an entry on any track finishes a cycle.
    Event<TrackEntry&> onComplete;

    const SkeletonData* data() const;
    bool HasAnimation(std::string_view clip) const;
    std::vector<std::string> AnimationNames() const;

    // Replaces what plays on `track`; an unknown clip is logged and gives none.
    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view clip, bool loop);
    // Queues a clip after the current one on `track` (after `delay` seconds once it completes).
    std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view clip, bool loop, float delay = 0);
    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();
    void SetSkin(std::string_view name) { skin = std::string(name); }

    // Current look of the skeleton for the renderer.
    struct Pose {
        Vector2 scale{1, 1};
        Vector2 offset;
        float rotation = 0;
        float alpha = 1;
        float glow = 0;
    };
    Pose SamplePose() const;

    void Update() override;
    // Advances every track by `dt` seconds (Update does this with the frame's game time).
    void Advance(float dt);

private:
    struct Track {
        std::shared_ptr<TrackEntry> current;
        std::vector<std::shared_ptr<TrackEntry>> queue;
    };
    std::vector<Track> tracks_;
    std::shared_ptr<TrackEntry> MakeEntry(std::string_view clip, bool loop) const;
    // Advance, answering false when a completion handler destroyed this component.
    bool AdvanceTracks(float dt);
    // Nothing plays and nothing is queued: Advance has no work until a clip is set or added.
    bool Idle() const;
};

// Stand-in for clip animation on interface panels: named clips with a length, sampled by time.
// Sampling moves and scales the object relative to its resting layout and sets its group alpha.
// Tick tilts the element about its pivot as if a passing peg pushed it and let it spring back.
enum class PanelEffect { None, Fade, Scale, Pop, SlideUp, SlideDown, SlideLeft, SlideRight, Tick };

bool ParsePanelEffect(std::string_view name, PanelEffect& out);

struct AnimationClipData {
    std::string name;
    float length = 0.3f;
    PanelEffect effect = PanelEffect::Fade;
    bool hiding = false;  // plays the effect backwards (from shown to gone)
};

class ClipAnimation : public Component {
public:
    std::vector<AnimationClipData> clips;
    std::string current;
    float time = 0;

    const AnimationClipData* GetClip(std::string_view name) const;
    float Length(std::string_view name) const;
    void Play(std::string_view name);
    // Poses the object as `name` looks at `t` seconds.
    void Sample(std::string_view name, float t);

    void Awake() override;

private:
    bool captured_ = false;
    Vector3 baseScale_{1, 1, 1};
    Vector2 baseAnchored_;
    float baseTurn_ = 0;
    void Capture();
};

}  // namespace Kestrel::Engine
