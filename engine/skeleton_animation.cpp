/*
 * Plays short procedural animations chosen by name, in two independent ways. For skeletons, clips
 * are looked up in a process-wide registry and copied into track entries; Update moves those
 * entries forward and SamplePose combines the current ones into one pose for drawing. For
 * interface panels, Sample works out the look at a given time and writes it straight to the
 * transform and canvas group, relative to a resting layout captured once. Completion handlers run
 * in the middle of advancing the tracks, so that code must expect tracks to change, or the
 * component to vanish, under it.
 */
#include "engine/skeleton_animation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace Kestrel::Engine {
namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold, hence the
               // casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Built on first use, so it exists even for callers that run during static initialisation.
// std::less<> lets find take a string_view without building a string.
std::map<std::string, SkeletonData, std::less<>>& Registry() {
    static std::map<std::string, SkeletonData, std::less<>> r;
    return r;
}
}  // namespace

// On no match `out` keeps its old value, so a default set by the caller survives. "None" is a
// match and answers true.
bool ParseClipEffect(std::string_view name, ClipEffect& out) {
    static const std::pair<std::string_view, ClipEffect> table[] = {
        {"None", ClipEffect::None},     {"Pulse", ClipEffect::Pulse}, {"Shrink", ClipEffect::Shrink},
        {"Squash", ClipEffect::Squash}, {"Pop", ClipEffect::Pop},     {"Flap", ClipEffect::Flap},
        {"Fade", ClipEffect::Fade},     {"Spin", ClipEffect::Spin},   {"Bounce", ClipEffect::Bounce},
        {"Shake", ClipEffect::Shake},   {"Grow", ClipEffect::Grow},   {"Glow", ClipEffect::Glow},
    };
    for (auto& [n, e] : table)
        if (EqualsIgnoreCase(n, name)) {
            out = e;
            return true;
        }
    return false;
}

bool ParsePanelEffect(std::string_view name, PanelEffect& out) {
    static const std::pair<std::string_view, PanelEffect> table[] = {
        {"None", PanelEffect::None},         {"Fade", PanelEffect::Fade},           {"Scale", PanelEffect::Scale},
        {"Pop", PanelEffect::Pop},           {"SlideUp", PanelEffect::SlideUp},     {"SlideDown", PanelEffect::SlideDown},
        {"SlideLeft", PanelEffect::SlideLeft}, {"SlideRight", PanelEffect::SlideRight}, {"Tick", PanelEffect::Tick},
    };
    for (auto& [n, e] : table)
        if (EqualsIgnoreCase(n, name)) {
            out = e;
            return true;
        }
    return false;
}

// ---- SkeletonData ----------------------------------------------------------------------------
const SkeletonClip* SkeletonData::FindClip(std::string_view clip) const {
    // Exact, case-sensitive match; the first of duplicate names wins. The pointer is good only
    // while `clips` is unchanged.
    for (const auto& c : clips)
        if (c.name == clip) return &c;
    return nullptr;
}

void SkeletonData::Register(SkeletonData data) {
    std::string key = data.name;
    // A second registration under the same name overwrites the data in place, so pointers from
    // Find then see the new contents, while clip pointers from FindClip dangle.
    Registry()[key] = std::move(data);
}

const SkeletonData* SkeletonData::Find(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : &it->second;
}

// Pointers from Find dangle after this, but entries already on tracks keep playing because they
// hold copies.
void SkeletonData::ClearRegistry() { Registry().clear(); }

// ---- SkeletonAnimation -----------------------------------------------------------------------
const SkeletonData* SkeletonAnimation::data() const { return SkeletonData::Find(skeletonName); }

bool SkeletonAnimation::HasAnimation(std::string_view clip) const {
    const SkeletonData* d = data();
    return d && d->FindClip(clip);
}

std::vector<std::string> SkeletonAnimation::AnimationNames() const {
    std::vector<std::string> out;
    if (const SkeletonData* d = data())
        for (const auto& c : d->clips) out.push_back(c.name);
    return out;
}

std::shared_ptr<TrackEntry> SkeletonAnimation::MakeEntry(std::string_view clip, bool loop) const {
    const SkeletonData* d = data();
    const SkeletonClip* c = d ? d->FindClip(clip) : nullptr;
    // An unregistered skeleton and an unknown clip both end here with the same warning.
    if (!c) {
        Log::Warning("skeleton '" + skeletonName + "' has no animation '" + std::string(clip) + "'");
        return nullptr;
    }
    auto e = std::make_shared<TrackEntry>();
    e->animation = c->name;
    e->duration = c->duration;
    e->effect = c->effect;
    e->loop = loop;
    return e;
}

std::shared_ptr<TrackEntry> SkeletonAnimation::SetAnimation(int track, std::string_view clip, bool loop) {
    if (track < 0) return nullptr;
    auto e = MakeEntry(clip, loop);
    // The entry is made before the track is touched, so a failed lookup leaves the current clip
    // and its queue playing.
    if (!e) return nullptr;
    // Lower tracks that were never used are created empty: track 3 on an empty list makes tracks 0
    // to 3.
    if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
    tracks_[size_t(track)].current = e;
    tracks_[size_t(track)].queue.clear();
    // Update puts an idle component to sleep, so new work has to wake it.
    SetUpdateSleeping(false);
    return e;
}

std::shared_ptr<TrackEntry> SkeletonAnimation::AddAnimation(int track, std::string_view clip, bool loop, float delay) {
    if (track < 0) return nullptr;
    auto e = MakeEntry(clip, loop);
    if (!e) return nullptr;
    e->delay = delay;
    if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
    Track& t = tracks_[size_t(track)];
    // On an empty track the clip starts at once and its delay is not consulted; delays count only
    // for queued entries.
    if (!t.current)
        t.current = e;
    else
        t.queue.push_back(e);
    SetUpdateSleeping(false);
    return e;
}

std::shared_ptr<TrackEntry> SkeletonAnimation::GetCurrent(int track) const {
    if (track < 0 || size_t(track) >= tracks_.size()) return nullptr;
    return tracks_[size_t(track)].current;
}

void SkeletonAnimation::ClearTrack(int track) {
    if (track < 0 || size_t(track) >= tracks_.size()) return;
    // The slot itself stays, so the indexes of the other tracks do not shift.
    tracks_[size_t(track)] = Track{};
}

void SkeletonAnimation::ClearTracks() { tracks_.clear(); }

void SkeletonAnimation::Update() {
    // The order matters: AdvanceTracks answers false when a handler destroyed this component, and
    // the short circuit then keeps Idle and the sleep call from touching it.
    if (AdvanceTracks(Time::deltaTime) && Idle()) SetUpdateSleeping(true);
}

bool SkeletonAnimation::Idle() const {
    for (const Track& t : tracks_)
        if (t.current && (!t.current->complete || !t.queue.empty())) return false;
    return true;
}

void SkeletonAnimation::Advance(float dt) { AdvanceTracks(dt); }

bool SkeletonAnimation::AdvanceTracks(float dt) {
    // Most skeletons hold a finished clip with nothing queued, every frame: such a track has no
    // work, and the entry is only held (and this component watched) once a cycle ends and
    // handlers run that may replace the track or destroy the object.
    for (size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* e = tracks_[i].current.get();
        if (!e) continue;
        if (e->complete) {
            // A finished entry holds its last pose until the next queued one's delay has passed.
            auto& q = tracks_[i].queue;
            if (q.empty()) continue;
            // The delay runs on plain `dt`, unaffected by either time scale. With a delay of 0.1
            // and steps of 0.06 it falls to 0.04, then to -0.02, and the second step promotes the
            // entry.
            q.front()->delay -= dt;
            if (q.front()->delay > 0) continue;
            // The promoted entry gets its first time step on the next call; time left over from
            // the delay is not carried into it.
            tracks_[i].current = q.front();
            q.erase(q.begin());
            continue;
        }
        e->time += dt * timeScale * e->timeScale;
        // A clip without a length ends on its first step.
        const bool endsCycle = e->duration > 0 ? e->time >= e->duration : true;
        if (!endsCycle) continue;
        // Keeps the entry alive if a handler replaces the track, and serves below to detect that
        // replacement.
        std::shared_ptr<TrackEntry> held = tracks_[i].current;
        Ref<SkeletonAnimation> self(this);
        // One pass per finished cycle, so a long step reports them all: a looping 0.5 s clip at
        // time 1.2 completes twice and goes on from 0.2.
        while (e->duration > 0 && e->time >= e->duration && !e->complete) {
            ++e->completedCycles;
            if (e->loop) {
                e->time -= e->duration;
            } else {
                // Pinned to the end so that Normalized gives exactly 1 and the final pose is held.
                e->time = e->duration;
                e->complete = true;
            }
            if (e->onComplete) e->onComplete();
            if (!self) return false;
            onComplete.Invoke(*e);
            if (!self) return false;
            // The size is tested first because a handler may have cleared the track list.
            if (i >= tracks_.size() || tracks_[i].current != held) break;  // a handler changed the track
        }
        // The loop above skips clips without a length. They complete once here, even when marked
        // as looping, since subtracting a zero duration would never end.
        if (e->duration <= 0 && !e->complete) {
            e->complete = true;
            ++e->completedCycles;
            if (e->onComplete) e->onComplete();
            if (!self) return false;
            onComplete.Invoke(*e);
            if (!self) return false;
        }
    }
    return true;
}

// Tracks combine independently of their order: scales and alphas multiply, offsets and rotations
// add, and the strongest glow wins.
SkeletonAnimation::Pose SkeletonAnimation::SamplePose() const {
    Pose pose;
    for (const Track& t : tracks_) {
        const TrackEntry* e = t.current.get();
        if (!e) continue;
        float p = std::clamp(e->Normalized(), 0.f, 1.f);
        // Half a sine wave: 0 at both ends and 1 in the middle, so effects built on it finish
        // where they began.
        float s = std::sin(p * Mathf::PI);
        switch (e->effect) {
            case ClipEffect::None: break;
            case ClipEffect::Pulse: pose.scale = pose.scale * (1 + 0.12f * s); pose.glow = std::max(pose.glow, s); break;
            case ClipEffect::Shrink: pose.scale = pose.scale * (1 - p); pose.alpha *= 1 - p * 0.5f; break;
            case ClipEffect::Squash: pose.scale = {pose.scale.x * (1 + 0.18f * s), pose.scale.y * (1 - 0.18f * s)}; break;
            case ClipEffect::Pop:
                // Grows from 1 to 1.3 at p = 0.3, then shrinks to 0 at p = 1; both branches meet
                // at 1.3. At p = 0.65 the scale is 0.65 and the alpha factor 0.35.
                pose.scale = pose.scale * (p < 0.3f ? 1 + p : (1.3f * (1 - (p - 0.3f) / 0.7f)));
                pose.alpha *= 1 - p;
                break;
            // Width dips to 0.8 four times a cycle, first at p = 0.125, while the body rises and
            // sinks once.
            case ClipEffect::Flap: pose.scale.x *= 0.8f + 0.2f * std::fabs(std::cos(p * Mathf::PI * 4)); pose.offset.y += 0.1f * s; break;
            case ClipEffect::Fade: pose.alpha *= 1 - p; break;
            case ClipEffect::Spin: pose.rotation += 360 * p; break;
            // The absolute value turns one full wave into two hops, peaking at p = 0.25 and 0.75.
            case ClipEffect::Bounce: pose.offset.y += 0.15f * std::fabs(std::sin(p * Mathf::PI * 2)); break;
            // Four swings from side to side that die away towards the end of the cycle.
            case ClipEffect::Shake: pose.offset.x += 0.06f * std::sin(p * Mathf::PI * 8) * (1 - p); break;
            case ClipEffect::Grow: pose.scale = pose.scale * p; break;
            case ClipEffect::Glow: pose.glow = std::max(pose.glow, 0.5f + 0.5f * s); break;
        }
    }
    return pose;
}

// ---- ClipAnimation ---------------------------------------------------------------------------
const AnimationClipData* ClipAnimation::GetClip(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// An unknown clip gives 0, the same answer as a clip with no length.
float ClipAnimation::Length(std::string_view name) const {
    const AnimationClipData* c = GetClip(name);
    return c ? c->length : 0.f;
}

void ClipAnimation::Awake() { Capture(); }

void ClipAnimation::Capture() {
    // Captured once only; a later capture would take a half-animated pose for the resting one.
    // Sample calls this too, so sampling before Awake also works.
    if (captured_) return;
    captured_ = true;
    baseScale_ = transform->localScale;
    baseTurn_ = transform->localEulerAngles.z;
    if (auto* rt = dynamic_cast<RectTransform*>(transform)) baseAnchored_ = rt->anchoredPosition;
}

// Poses just the first frame. Nothing in this class moves `time` on by itself, so later frames
// need calls to Sample with a rising `t`.
void ClipAnimation::Play(std::string_view name) {
    current = std::string(name);
    time = 0;
    Sample(name, 0);
}

void ClipAnimation::Sample(std::string_view name, float t) {
    Capture();
    const AnimationClipData* c = GetClip(name);
    if (!c) return;
    current = c->name;
    time = t;
    // A clip without a length shows its final state at once.
    float p = c->length > 0 ? std::clamp(t / c->length, 0.f, 1.f) : 1.f;
    float shown = c->hiding ? 1 - p : p;  // 0 = gone, 1 = at rest
    // Neutral values. Scale, position and alpha are written back below whatever the effect, so
    // changes left by a previous clip's effect are undone.
    float alpha = 1, scale = 1;
    Vector2 offset;
    auto* rt = dynamic_cast<RectTransform*>(transform);
    Vector2 extent = rt ? rt->rect().size() : Vector2{0, 0};
    switch (c->effect) {
        case PanelEffect::None: break;
        case PanelEffect::Fade: alpha = shown; break;
        case PanelEffect::Scale: scale = shown; alpha = std::min(1.f, shown * 2); break;
        // Scale reaches 1.08 at shown = 0.7 and settles to 1; at 0.85 it is 1.04. Alpha is full
        // from one third on.
        case PanelEffect::Pop: {
            // Overshoots a little on the way in.
            float s = shown < 0.7f ? shown / 0.7f * 1.08f : 1.08f - (shown - 0.7f) / 0.3f * 0.08f;
            scale = s;
            alpha = std::min(1.f, shown * 3);
            break;
        }
        // Starts a full panel height plus 200 below rest: a panel 300 high is at -250 when half
        // shown.
        case PanelEffect::SlideUp: offset.y = -(1 - shown) * (extent.y + 200); break;
        case PanelEffect::SlideDown: offset.y = (1 - shown) * (extent.y + 200); break;
        case PanelEffect::SlideLeft: offset.x = (1 - shown) * (extent.x + 200); break;
        case PanelEffect::SlideRight: offset.x = -(1 - shown) * (extent.x + 200); break;
        case PanelEffect::Tick: {
            // Pushed over the last part of the cycle, then released with a small swing back.
            constexpr float tilt = 25;
            // Uses `p` rather than `shown`, so `hiding` does not reverse it. The tilt builds from
            // 0 at p = 0.55 to 25 at the end, and the next cycle opens with a counter-swing
            // reaching -6.25 at p = 0.1.
            float turn = 0;
            if (p > 0.55f)
                turn = (p - 0.55f) / 0.45f * tilt;
            else if (p < 0.2f)
                turn = -std::sin(p / 0.2f * 3.14159265f) * 0.25f * tilt;
            // Added to the captured angle, so repeated sampling does not accumulate.
            transform->localEulerAngles.z = baseTurn_ + turn;
            break;
        }
    }
    transform->localScale = baseScale_ * scale;
    if (rt) rt->anchoredPosition = baseAnchored_ + offset;
    auto* group = GetComponent<CanvasGroup>();
    // A group is added only once transparency is needed; from then on it is also written at alpha
    // 1, which restores full opacity.
    if (!group && alpha < 1) group = gameObject->AddComponent<CanvasGroup>();
    if (group) group->alpha = alpha;
}

}  // namespace Kestrel::Engine
