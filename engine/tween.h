#pragma once
// Tweens: values driven over a duration with an easing, optionally in sequences, with completion
// callbacks. Every tween may name a target object; it ends (without completing) when the target
// is destroyed. The world steps tweens once per frame, after LateUpdate.
#include <functional>
#include <memory>
#include <vector>

#include "engine/easing.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel::Engine {

class Transform;
class SpriteRenderer;
class Image;
class Graphic;
class RectTransform;

enum class LoopType { Restart, Yoyo };

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    Tween& SetEase(Ease e) { ease = e; return *this; }
    Tween& SetDelay(float seconds) { delay = seconds; return *this; }
    // loops = -1 repeats forever.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart) { loops = count; loopType = type; return *this; }
    // Real time instead of scaled game time.
    Tween& SetUpdate(bool unscaledTime) { unscaled = unscaledTime; return *this; }
    Tween& SetTarget(Object* o) { target = Ref<Object>(o); hasTarget = o != nullptr; return *this; }
    Tween& OnComplete(std::function<void()> f) { onComplete = std::move(f); return *this; }
    Tween& OnUpdate(std::function<void()> f) { onUpdate = std::move(f); return *this; }

    bool IsActive() const { return !killed_ && !complete_; }
    bool IsComplete() const { return complete_; }
    // Ends the tween; with `complete`, jumps to the end first and runs the completion callback.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    // Awaitable: resumes once the tween has completed or been killed.
    WaitWhile WaitForCompletion();

    float Duration() const { return duration; }
    // Total length including loops (infinite loops: one loop).
    float FullDuration() const { return duration * static_cast<float>(loops > 0 ? loops : 1); }

    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    Ref<Object> target;
    bool hasTarget = false;
    std::function<void()> onComplete, onUpdate;

    // What the tween drives: `startup` captures the start value, `apply` sets the value at an
    // eased progress (0..1, may overshoot with elastic/back eases).
    std::function<void()> startup;
    std::function<void(float)> apply;

protected:
    friend class TweenManager;
    friend class Sequence;
    double elapsed_ = 0;  // time since creation, delay included
    bool started_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool inSequence_ = false;

    bool TargetGone() const { return hasTarget && !target; }
    // Moves to `t` seconds past the delay; returns true when the end is reached.
    virtual bool GotoTime(float t);
    virtual void Begin();
};

// Tweens and callbacks laid out on one time line.
class Sequence : public Tween {
public:
    Sequence& Append(std::shared_ptr<Tween> t);
    Sequence& Join(std::shared_ptr<Tween> t);
    Sequence& Insert(float at, std::shared_ptr<Tween> t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> f);
    Sequence& InsertCallback(float at, std::function<void()> f);

protected:
    bool GotoTime(float t) override;
    void Begin() override;

private:
    struct Item {
        float at = 0;
        std::shared_ptr<Tween> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> items_;
    float lastStart_ = 0;
    int loop_ = 0;
    void Advance(float local);
};

class TweenManager {
public:
    void Add(std::shared_ptr<Tween> t);
    void Update();
    // Ends every tween aimed at this object (optionally completing them).
    int Kill(const Object* target, bool complete = false);
    void KillAll();
    size_t ActiveCount() const { return tweens_.size(); }

private:
    std::vector<std::shared_ptr<Tween>> tweens_;
};

// ---- factories: each returns a running tween registered with the current world -------------
namespace Tweens {
std::shared_ptr<Tween> To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
std::shared_ptr<Tween> ToVector(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                                float duration);
std::shared_ptr<Sequence> NewSequence();
}  // namespace Tweens

std::shared_ptr<Tween> DOMove(Transform* t, Vector3 to, float duration);
std::shared_ptr<Tween> DOLocalMove(Transform* t, Vector3 to, float duration);
std::shared_ptr<Tween> DOScale(Transform* t, Vector3 to, float duration);
std::shared_ptr<Tween> DOScale(Transform* t, float to, float duration);
std::shared_ptr<Tween> DORotate(Transform* t, Vector3 eulerTo, float duration);
std::shared_ptr<Tween> DOLocalRotate(Transform* t, Vector3 eulerTo, float duration);
// Punches: the value shakes around its start and settles back to it.
std::shared_ptr<Tween> DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
std::shared_ptr<Tween> DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
std::shared_ptr<Tween> DOPunchRotation(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
std::shared_ptr<Tween> DOAnchorPos(RectTransform* t, Vector2 to, float duration);
std::shared_ptr<Tween> DOFillAmount(Image* image, float to, float duration);
std::shared_ptr<Tween> DOFade(SpriteRenderer* r, float alpha, float duration);
std::shared_ptr<Tween> DOFade(Graphic* g, float alpha, float duration);
std::shared_ptr<Tween> DOColor(SpriteRenderer* r, Color to, float duration);
// Ends the tweens aimed at this object.
int DOKill(const Object* target, bool complete = false);

}  // namespace Kestrel::Engine
