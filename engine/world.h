#pragma once
// The scene: owns every game object and runs the frame.
//
// One Tick(dt), in order: input; Start of new components; Update; routines waiting a frame or
// whose time is due; LateUpdate; tweens; rendering; end-of-frame waits; the destroy queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"

namespace Kestrel::Engine {

class TweenManager;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world being run; set by the most recently created world that is still alive.
    static World* current() { return current_; }

    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // An object whose transform is a RectTransform (interface element).
    GameObject* CreateUIObject(std::string name, Transform* parent = nullptr);

    void Tick(float unscaledDelta);

    // Takes effect at the end of the current frame (or `delay` seconds of game time later).
    void Destroy(Object* target, float delay = 0);
    void DestroyImmediate(Object* target);

    // First active root object with this name, or a path "root/child/...".
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return objects_.size(); }

    TweenManager& tweens() { return *tweens_; }

    // Platform hooks: read input before a frame, draw after LateUpdate and tweens.
    std::function<void()> onInput;
    std::function<void()> onRender;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    static inline World* current_ = nullptr;
    World* previous_ = nullptr;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;       // root objects in order
    std::vector<Component*> updaters_;    // those with an Update of their own, creation order
    std::vector<Component*> lateUpdaters_;
    // Beside updaters_ and lateUpdaters_: why the frame loop may pass an entry by without looking
    // at it. kNotRunning is kept for not started / disabled / inactive (the loop still checks
    // those itself, so the flag only has to be cleared wherever one of them turns true).
    static constexpr uint8_t kAsleep = 1, kNotRunning = 2;
    std::vector<uint8_t> updaterSkip_;
    std::vector<uint8_t> lateSkip_;
    std::vector<Component*> routineOwners_;  // those that ever started a routine, in that order
    bool componentsDirty_ = false;
    std::vector<Ref<Component>> pendingStart_;
    struct Delayed {
        Ref<Object> target;
        double at;
    };
    std::vector<Delayed> delayed_;
    std::vector<Ref<Object>> destroyQueue_;
    std::unique_ptr<TweenManager> tweens_;
    bool pendingEndOfFrame_ = false;

    GameObject* NewObject(std::string name, Transform* parent, bool rect);
    void RegisterComponent(Component* c);
    void RegisterRoutineOwner(Component* c);
    // Brings the kNotRunning flags of `c` up to date.
    void RefreshRunning(Component* c);
    void Unlist(Component* c);
    void QueueStart(Component* c);
    void RunStarts();
    void RunRoutines(detail::Pass pass);
    void ProcessDestroys();
    void DestroyObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void TearDown(GameObject* go);
    void DeleteObject(GameObject* go);
    void CompactComponents();
};

// Shorthands for the world being run.
inline void Destroy(Object* target, float delay = 0) {
    if (World::current()) World::current()->Destroy(target, delay);
}
inline void DestroyImmediate(Object* target) {
    if (World::current()) World::current()->DestroyImmediate(target);
}

}  // namespace Kestrel::Engine
