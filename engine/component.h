#pragma once
// A behaviour attached to a game object. Lifecycle, in order: Awake and OnEnable when created
// (if the object is active), Start before the first Update, Update and LateUpdate every frame
// while enabled and active, OnDisable, OnDestroy.
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel::Engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;

    bool enabled() const { return enabled_; }
    // Disabling stops Update and LateUpdate only; routines keep running.
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Runs the routine at once up to its first wait, then once per frame from the world's loop.
    // Refused (logged, returns a finished handle) while the object is inactive.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    // Ends every routine of this component; their frames are destroyed without resuming.
    void StopAllCoroutines();
    // Routines of this component that have not finished.
    size_t RunningRoutineCount() const;

    // Lets the frame loop skip this component's Update, in its place in the update order, until
    // it is woken. Only for an Update that provably does nothing while asleep: whatever could
    // give it work again must wake it first. A new component is awake.
    void SetUpdateSleeping(bool asleep);

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

private:
    friend class GameObject;
    friend class World;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable delivered, OnDisable pending
    bool startQueued_ = false;
    // Whether the class overrides Update / LateUpdate (set when added), so the frame loop walks
    // only the components that have work each frame.
    bool wantsUpdate_ = true;
    bool wantsLateUpdate_ = true;
    size_t updaterIndex_ = static_cast<size_t>(-1);
    size_t lateIndex_ = static_cast<size_t>(-1);
    size_t routineIndex_ = static_cast<size_t>(-1);
    std::vector<detail::CoreRef> routines_;

    void KillRoutines();
    void CompactRoutines();
};

}  // namespace Kestrel::Engine
