/*
 * Attaches components to a game object and spreads activity changes down the hierarchy. Both paths
 * deliver Awake once, then OnEnable, then queue Start with the world. Since a callback may
 * destroy, deactivate or change the object, its state is tested again after callbacks, with Ref
 * handles showing what still exists.
 */
#include "engine/game_object.h"

#include "engine/ui/canvas.h"
#include "engine/world.h"

namespace Kestrel::Engine {

GameObject::~GameObject() {
    // Components go before the object; the transform last, as others may read it while dying.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // A root object has no parent to hold it back, so it counts as having an active one.
    Transform* p = transform->parent();
    RefreshActive(p ? p->gameObject->activeInHierarchy_ : true);
}

void GameObject::AttachComponent(std::unique_ptr<Component> owned) {
    Component* c = owned.get();
    c->gameObject = this;
    c->transform = transform;
    c->name = name;
    if (dynamic_cast<Canvas*>(c)) ++canvasCount_;
    components_.push_back(std::move(owned));
    if (world) world->RegisterComponent(c);
    // On an inactive object Awake waits until RefreshActive first activates it.
    if (!activeInHierarchy_ || tearingDown_) return;
    Ref<Component> alive(c);
    c->awoken_ = true;
    c->Awake();
    if (!alive || tearingDown_ || !activeInHierarchy_) return;
    if (c->enabled_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        c->OnEnable();
        if (alive && world) world->QueueStart(c);
    }
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Without a change in effective state the whole subtree below is left untouched.
    if (now == activeInHierarchy_ || tearingDown_) return;
    activeInHierarchy_ = now;
    if (world)
        for (auto& c : components_) world->RefreshRunning(c.get());
    Ref<GameObject> self(this);
    if (now) {
        // Walks by index because a callback may add components and so move the vector's storage.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            Ref<Component> alive(c);
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (!self || tearingDown_ || !activeInHierarchy_) return;
            if (alive && c->enabled_ && !c->enableCalled_) {
                c->enableCalled_ = true;
                c->OnEnable();
                if (alive && world) world->QueueStart(c);
            }
            // A nested call that deactivated the object has already handled the components and
            // children, so this walk must stop.
            if (!self || tearingDown_ || !activeInHierarchy_) return;
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
                if (!self || tearingDown_) return;
            }
            // OnDisable may have removed the component, so the slot is compared before c is used.
            // Unlike disabling a component, deactivating its object ends its routines.
            if (i < components_.size() && components_[i].get() == c) c->KillRoutines();
        }
    }
    // Callbacks in one child may destroy or move its siblings, so the walk uses a copy and skips
    // those gone or no longer parented here.
    std::vector<Ref<GameObject>> kids;
    kids.reserve(transform->children().size());
    for (Transform* t : transform->children()) kids.emplace_back(t->gameObject);
    for (auto& k : kids)
        if (k && k->transform->parent() == transform) k->RefreshActive(activeInHierarchy_);
}

}  // namespace Kestrel::Engine
