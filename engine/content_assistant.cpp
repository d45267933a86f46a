/*
 * Keeps a map from template names to factory functions and builds instances in the world of its
 * own game object. The latest instance to awake is reachable through main.
 */
#include "engine/content_assistant.h"

#include "engine/log.h"

namespace Kestrel::Engine {

void ContentAssistant::Awake() { main = this; }

void ContentAssistant::OnDestroy() {
    // A newer assistant may have taken over main, and must not be cleared by an older one.
    if (main == this) main = nullptr;
}

// Registering a name again replaces its factory.
void ContentAssistant::Register(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }

bool ContentAssistant::Has(std::string_view name) const { return factories_.find(name) != factories_.end(); }

std::vector<std::string> ContentAssistant::Names() const {
    std::vector<std::string> out;
    for (auto& [n, f] : factories_) out.push_back(n);
    return out;
}

GameObject* ContentAssistant::GetItem(std::string_view name) {
    auto it = factories_.find(name);
    if (it == factories_.end() || !gameObject || !gameObject->world) return nullptr;
    GameObject* go = it->second(*gameObject->world);
    // A name set by the factory itself is kept.
    if (go && go->name.empty()) go->name = std::string(name);
    return go;
}

GameObject* ContentAssistant::GetItem(std::string_view name, Vector3 position) {
    GameObject* go = GetItem(name);
    if (go) go->transform->SetPosition(position);
    return go;
}

}  // namespace Kestrel::Engine
