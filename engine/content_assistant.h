#pragma once
// The template factory: GetItem(name) builds a new instance of the template registered under that
// name. The scene builder registers every template; an unknown name gives none.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace Kestrel::Engine {

class GameObject;
class World;

class ContentAssistant : public Component {
public:
    static inline ContentAssistant* main = nullptr;

    using Factory = std::function<GameObject*(World&)>;

    void Register(std::string name, Factory factory);
    bool Has(std::string_view name) const;
    std::vector<std::string> Names() const;

    // A new instance named after its template, at the root of the scene; none for an unknown name.
    GameObject* GetItem(std::string_view name);
    GameObject* GetItem(std::string_view name, Vector3 position);
    // The instance's component of type T; an instance without one is destroyed and none returned.
    template <class T>
    T* GetItem(std::string_view name);
    template <class T>
    T* GetItem(std::string_view name, Vector3 position);

    void Awake() override;
    void OnDestroy() override;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace Kestrel::Engine

#include "engine/game_object.h"
#include "engine/world.h"

namespace Kestrel::Engine {
template <class T>
T* ContentAssistant::GetItem(std::string_view name) {
    GameObject* go = GetItem(name);
    if (!go) return nullptr;
    T* c = go->GetComponent<T>();
    if (!c) go->world->DestroyImmediate(go);
    return c;
}
template <class T>
T* ContentAssistant::GetItem(std::string_view name, Vector3 position) {
    T* c = GetItem<T>(name);
    if (c) c->transform->SetPosition(position);
    return c;
}
}  // namespace Kestrel::Engine
