/*
 * Holds an object's components and finds them by type with dynamic_cast: on the object itself,
 * down through child transforms, or up through parents. Component's lookup templates forward to
 * the object that holds the component, so a search gives the same result from either side. Adding
 * a component constructs it, records which per-frame callbacks its class overrides, then passes
 * ownership to the attach step. Downward searches stop at an inactive object unless told
 * otherwise; the other searches ignore the active flags.
 */
#pragma once
// A named object in the scene: a transform, an active flag, a physics layer and components.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/transform.h"

namespace Kestrel::Engine {

class World;

class GameObject : public Object {
public:
    ~GameObject() override;

    Transform* transform = nullptr;
    World* world = nullptr;
    int layer = 0;  // physics layer index (see LayerMask)
    std::string tag;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const {
        // The first match in list order wins, and a base class given as T also matches components
        // derived from it.
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // How many Canvas components this object has: interface layout asks every element up the
    // hierarchy, every frame, and almost none has one.
    int canvasCount() const { return canvasCount_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool tearingDown_ = false;
    int canvasCount_ = 0;
    size_t worldIndex_ = 0;
    // Sole owner of the components. The pointers that the lookups return are borrowed and end with
    // the entry here.
    std::vector<std::unique_ptr<Component>> components_;

    void AttachComponent(std::unique_ptr<Component> c);
    // Re-evaluates activeInHierarchy for this subtree and delivers the lifecycle callbacks.
    void RefreshActive(bool parentActive);
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    // The flags below need the concrete type T, which is lost once AttachComponent receives a
    // plain Component.
    T* raw = owned.get();
    // A class that does not override a callback names the base's member here.
    raw->wantsUpdate_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    // An override in a class between Component and T counts too, because the member pointer then
    // names that class and not Component.
    raw->wantsLateUpdate_ = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    AttachComponent(std::move(owned));
    return raw;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // Tested before the object's own components, so one inactive object hides its whole subtree.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    // Depth first: the first child's entire subtree is searched before the second child.
    for (Transform* child : transform->children())
        if (auto* t = child->gameObject->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    // Matches are appended and out is never cleared, which lets the recursion gather a whole
    // subtree in one vector.
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform->children()) child->gameObject->GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    // Starts at this object's own transform, so a component here is found before one on a parent.
    for (const Transform* t = transform; t; t = t->parent())
        if (auto* c = t->gameObject->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject->GetComponentInParent<T>();
}

}  // namespace Kestrel::Engine
