/*
 * Animates values over time. The factories build tweens from two closures, one that records the
 * start value and one that applies an eased fraction, and register them with the current world's
 * manager. The manager's Update adds frame time, passes the position to GotoTime, then marks
 * finished tweens and runs their callbacks. A tween placed in a sequence is dropped by the manager
 * and driven by the sequence instead, at its offset on the sequence's own time line. Callbacks may
 * add or kill tweens while these loops run.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/rendering.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace Kestrel::Engine {

// ---- Tween -----------------------------------------------------------------------------------
void Tween::Begin() {
    started_ = true;
    // Runs at the first step rather than at creation, so a delayed tween starts from the value its
    // target has by then.
    if (startup) startup();
}

// Only poses the value and answers whether the end was reached; marking the tween complete and
// calling onComplete is left to the caller.
bool Tween::GotoTime(float t) {
    if (!started_) Begin();
    if (duration <= 0) {
        if (apply) apply(Evaluate(ease, 1));
        // Without a length the end value applies at once. A negative loop count means endless, so
        // such a tween keeps applying it and does not end.
        return loops >= 0;
    }
    // The small margin lets a time that rounding left just short of the end still finish.
    bool end = loops > 0 && t + 1e-6f >= duration * float(loops);
    float loop = std::floor(t / duration);
    float local = t - loop * duration;
    if (end) {
        // Stay on the last loop, or the end would read as the start of another. With duration 0.5,
        // 2 loops and t = 1, floor gives loop 2 at 0; this makes it loop 1 at 0.5, so p is 1, or 0
        // for Yoyo.
        loop = float(loops - 1);
        local = duration;
    }
    float p = local / duration;
    if (loopType == LoopType::Yoyo && (static_cast<long>(loop) % 2) == 1) p = 1 - p;
    if (apply) apply(Evaluate(ease, p));
    return end;
}

// Completing jumps to the end and runs onComplete, unless the target is gone. Otherwise the tween
// is only marked, its value stays where it is, and no callback runs.
void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete && !TargetGone()) {
        GotoTime(FullDuration());
        complete_ = true;
        if (onComplete) onComplete();
        return;
    }
    killed_ = true;
}

WaitWhile Tween::WaitForCompletion() {
    // A weak reference, so waiting does not keep the tween alive; a tween that no longer exists
    // ends the wait.
    std::weak_ptr<Tween> self = weak_from_this();
    return WaitWhile([self] {
        auto t = self.lock();
        return t && t->IsActive() && !t->TargetGone();
    });
}

// ---- Sequence --------------------------------------------------------------------------------
namespace {
// A tween's own delay counts towards the length: one of 0.5 s with a 0.1 s delay, placed at 1.0,
// ends at 1.6.
float ItemEnd(float at, const std::shared_ptr<Tween>& t) { return at + (t ? t->delay + t->FullDuration() : 0); }
}  // namespace

Sequence& Sequence::Append(std::shared_ptr<Tween> t) { return Insert(duration, std::move(t)); }

Sequence& Sequence::Join(std::shared_ptr<Tween> t) {
    // Starts together with the item placed last, so several joins in a row share one start time.
    float at = lastStart_;
    Insert(at, std::move(t));
    lastStart_ = at;
    return *this;
}

Sequence& Sequence::Insert(float at, std::shared_ptr<Tween> t) {
    if (!t) return *this;
    // The factories already registered this tween with the manager; the flag makes the manager
    // skip and drop it, so it is not advanced twice.
    t->inSequence_ = true;
    lastStart_ = at;
    duration = std::max(duration, ItemEnd(at, t));
    items_.push_back({at, std::move(t), {}, false});
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // A Join after an interval starts with the interval, not after it.
    lastStart_ = duration;
    duration += std::max(seconds, 0.f);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> f) { return InsertCallback(duration, std::move(f)); }

Sequence& Sequence::InsertCallback(float at, std::function<void()> f) {
    // `lastStart_` is left alone, so a Join after a callback still lines up with the item before
    // it.
    items_.push_back({at, nullptr, std::move(f), false});
    duration = std::max(duration, at);
    return *this;
}

// Child tweens record their start values themselves on their own first step.
void Sequence::Begin() { started_ = true; }

bool Sequence::GotoTime(float t) {
    if (!started_) Begin();
    float total = duration * float(loops > 0 ? loops : 1);
    bool end = loops > 0 && t + 1e-6f >= total;
    // For example, with duration 2 and endless loops, t = 4.5 falls 0.5 into loop 2.
    float local = end ? duration : (duration > 0 ? std::fmod(t, duration) : 0);
    int loop = duration > 0 ? static_cast<int>(t / duration) : 0;
    if (!end && loop != loop_) {
        // A new pass over the time line: finish the previous one, then rewind.
        Advance(duration);
        // Lets finished items play again. Their started flag stays set, so they reuse the start
        // values from the first pass, and killed items stay killed.
        for (auto& it : items_) {
            it.fired = false;
            if (it.tween) it.tween->complete_ = false;
        }
        loop_ = loop;
    }
    // An ease on the sequence bends its whole time line, on top of the eases of the tweens inside.
    if (duration > 0 && ease != Ease::Linear) local = Evaluate(ease, local / duration) * duration;
    Advance(local);
    return end;
}

// Visits items in the order they were added, not by start time, so when two write the same value
// the later addition wins.
void Sequence::Advance(float local) {
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        if (local + 1e-6f < it.at) continue;
        if (!it.tween) {
            if (!it.fired) {
                // Set before the call, so the callback runs once per pass even if it steps the
                // sequence again.
                it.fired = true;
                if (it.callback) it.callback();
            }
            continue;
        }
        Tween& tw = *it.tween;
        if (tw.complete_ || tw.killed_) continue;
        if (tw.TargetGone()) {
            tw.killed_ = true;
            continue;
        }
        float tt = local - it.at - tw.delay;
        if (tt < 0) continue;
        // Capped at the full length, so a step that jumps past the end still lands on the final
        // value.
        bool done = tw.GotoTime(std::min(tt, tw.FullDuration()));
        if (tw.onUpdate) tw.onUpdate();
        if (done) {
            tw.complete_ = true;
            if (tw.onComplete) tw.onComplete();
        }
    }
}

// ---- TweenManager ----------------------------------------------------------------------------
void TweenManager::Add(std::shared_ptr<Tween> t) { tweens_.push_back(std::move(t)); }

void TweenManager::Update() {
    // Indexed because callbacks may add tweens and move the vector's storage; those added are
    // stepped in this same pass. The shared_ptr copy keeps the current tween alive meanwhile.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<Tween> t = tweens_[i];
        if (t->inSequence_ || !t->IsActive()) continue;
        if (t->TargetGone()) {
            t->killed_ = true;
            continue;
        }
        t->elapsed_ += t->unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
        if (t->elapsed_ < t->delay) continue;
        bool end = t->GotoTime(static_cast<float>(t->elapsed_ - t->delay));
        if (t->onUpdate) t->onUpdate();
        // Checked again because the setter or onUpdate may have killed the tween.
        if (end && t->IsActive()) {
            t->complete_ = true;
            if (t->onComplete) t->onComplete();
        }
    }
    // Removal waits until after the loop so that indexes hold while callbacks run.
    std::erase_if(tweens_, [](const auto& t) { return t->inSequence_ || !t->IsActive(); });
}

int TweenManager::Kill(const Object* target, bool complete) {
    int n = 0;
    // Works on a copy since completing runs onComplete, which may add tweens to the list.
    auto copy = tweens_;
    for (auto& t : copy)
        if (t->IsActive() && t->hasTarget && t->target.get() == target) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

void TweenManager::KillAll() {
    // Marked as well as dropped, so code still holding one sees it as inactive. No onComplete
    // runs.
    for (auto& t : tweens_) t->killed_ = true;
    tweens_.clear();
}

// ---- factories -------------------------------------------------------------------------------
namespace {
template <class T>
std::shared_ptr<T> Register(std::shared_ptr<T> t) {
    // Without a current world the tween is still returned, but no manager advances it.
    if (World* w = World::current()) w->tweens().Add(t);
    return t;
}

std::shared_ptr<Tween> VectorTween(Object* target, std::function<Vector3()> get, std::function<void(Vector3)> set,
                                   Vector3 to, float duration) {
    auto t = std::make_shared<Tween>();
    t->duration = duration;
    t->SetTarget(target);
    // Shared by both closures: startup writes the start value that apply reads later.
    auto from = std::make_shared<Vector3>();
    t->startup = [from, get] { *from = get(); };
    // Unclamped, so eases that overshoot can carry the value past `to`.
    t->apply = [from, set, to](float e) { set(Vector3::LerpUnclamped(*from, to, e)); };
    return Register(t);
}

std::shared_ptr<Tween> PunchTween(Object* target, std::function<Vector3()> get, std::function<void(Vector3)> set,
                                  Vector3 punch, float duration, int vibrato, float elasticity) {
    auto t = std::make_shared<Tween>();
    t->duration = duration;
    // Linear because the formula below shapes the motion itself; another ease would distort the
    // swings.
    t->ease = Ease::Linear;
    t->SetTarget(target);
    auto from = std::make_shared<Vector3>();
    t->startup = [from, get] { *from = get(); };
    float swings = float(std::max(vibrato, 1));
    float el = std::clamp(elasticity, 0.f, 1.f);
    t->apply = [from, set, punch, swings, el](float p) {
        // A decaying oscillation that starts and ends at rest; elasticity scales the swings
        // back past the start value.
        float phase = std::sin(p * swings * Mathf::PI);
        // Odd half-swings go towards the punch, even ones back past the start. With vibrato 2 and
        // elasticity 0.5, p = 0.75 gives -1 * 0.5 * 0.25, or -0.125 of the punch; elasticity 0
        // removes the backward swings.
        if (phase < 0) phase *= el;
        set(*from + punch * (phase * (1 - p)));
    };
    return Register(t);
}
}  // namespace

namespace Tweens {
std::shared_ptr<Tween> To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    auto t = std::make_shared<Tween>();
    t->duration = duration;
    auto from = std::make_shared<float>();
    t->startup = [from, getter] { *from = getter(); };
    t->apply = [from, setter, to](float e) { setter(*from + (to - *from) * e); };
    return Register(t);
}

std::shared_ptr<Tween> ToVector(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                                float duration) {
    return VectorTween(nullptr, std::move(getter), std::move(setter), to, duration);
}

std::shared_ptr<Sequence> NewSequence() {
    auto s = std::make_shared<Sequence>();
    // Keeps the time line even, so items start at the times they were placed.
    s->ease = Ease::Linear;
    return Register(s);
}
}  // namespace Tweens

std::shared_ptr<Tween> DOMove(Transform* tr, Vector3 to, float duration) {
    // The target is a world position, converted through the parent at every step, so it holds even
    // if the parent moves.
    return VectorTween(tr, [tr] { return tr->position(); }, [tr](Vector3 v) { tr->SetPosition(v); }, to, duration);
}
std::shared_ptr<Tween> DOLocalMove(Transform* tr, Vector3 to, float duration) {
    return VectorTween(tr, [tr] { return tr->localPosition; }, [tr](Vector3 v) { tr->localPosition = v; }, to, duration);
}
std::shared_ptr<Tween> DOScale(Transform* tr, Vector3 to, float duration) {
    return VectorTween(tr, [tr] { return tr->localScale; }, [tr](Vector3 v) { tr->localScale = v; }, to, duration);
}
std::shared_ptr<Tween> DOScale(Transform* tr, float to, float duration) { return DOScale(tr, Vector3{to, to, to}, duration); }
std::shared_ptr<Tween> DORotate(Transform* tr, Vector3 to, float duration) {
    // Angles are blended as plain numbers, not along the shortest turn: 350 to 10 goes back
    // through 180.
    return VectorTween(tr, [tr] { return tr->eulerAngles(); }, [tr](Vector3 v) { tr->SetEulerAngles(v); }, to, duration);
}
std::shared_ptr<Tween> DOLocalRotate(Transform* tr, Vector3 to, float duration) {
    return VectorTween(tr, [tr] { return tr->localEulerAngles; }, [tr](Vector3 v) { tr->localEulerAngles = v; }, to,
                       duration);
}
std::shared_ptr<Tween> DOPunchScale(Transform* tr, Vector3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween(tr, [tr] { return tr->localScale; }, [tr](Vector3 v) { tr->localScale = v; }, punch, duration,
                      vibrato, elasticity);
}
std::shared_ptr<Tween> DOPunchPosition(Transform* tr, Vector3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween(tr, [tr] { return tr->localPosition; }, [tr](Vector3 v) { tr->localPosition = v; }, punch,
                      duration, vibrato, elasticity);
}
std::shared_ptr<Tween> DOPunchRotation(Transform* tr, Vector3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween(tr, [tr] { return tr->localEulerAngles; }, [tr](Vector3 v) { tr->localEulerAngles = v; }, punch,
                      duration, vibrato, elasticity);
}
std::shared_ptr<Tween> DOAnchorPos(RectTransform* rt, Vector2 to, float duration) {
    return VectorTween(
        rt, [rt] { return Vector3(rt->anchoredPosition); }, [rt](Vector3 v) { rt->anchoredPosition = v.xy(); },
        Vector3(to), duration);
}
std::shared_ptr<Tween> DOFillAmount(Image* img, float to, float duration) {
    // Clamped because an overshooting ease would leave the 0 to 1 range.
    auto t = Tweens::To([img] { return img->fillAmount; }, [img](float v) { img->fillAmount = std::clamp(v, 0.f, 1.f); },
                        to, duration);
    // Tweens::To makes a tween without a target; setting it here lets DOKill find it and lets it
    // stop when the image is gone.
    t->SetTarget(img);
    return t;
}
std::shared_ptr<Tween> DOFade(SpriteRenderer* r, float alpha, float duration) {
    auto t = Tweens::To([r] { return r->color.a; }, [r](float v) { r->color.a = v; }, alpha, duration);
    t->SetTarget(r);
    return t;
}
std::shared_ptr<Tween> DOFade(Graphic* g, float alpha, float duration) {
    auto t = Tweens::To([g] { return g->color.a; }, [g](float v) { g->color.a = v; }, alpha, duration);
    t->SetTarget(g);
    return t;
}
std::shared_ptr<Tween> DOColor(SpriteRenderer* r, Color to, float duration) {
    auto t = std::make_shared<Tween>();
    t->duration = duration;
    t->SetTarget(r);
    auto from = std::make_shared<Color>();
    t->startup = [from, r] { *from = r->color; };
    t->apply = [from, r, to](float e) {
        r->color = {from->r + (to.r - from->r) * e, from->g + (to.g - from->g) * e, from->b + (to.b - from->b) * e,
                    from->a + (to.a - from->a) * e};
    };
    return Register(t);
}

// Answers how many active tweens were stopped or completed, and 0 when there is no current world.
int DOKill(const Object* target, bool complete) {
    World* w = World::current();
    return w ? w->tweens().Kill(target, complete) : 0;
}

}  // namespace Kestrel::Engine
