#pragma once
// Reading the parameters of the display behaviours that the page files bind by type name: each
// reader leaves its field as it is when the member is absent and fails, with the reason, when it
// has the wrong type. Children are named by their path under the element.
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/json.h"

namespace Kestrel {

class BehaviourParams {
public:
    BehaviourParams(Engine::GameObject& element, const Engine::Json& params, std::string* error)
        : element_(element), params_(params), error_(error) {}

    bool Fail(const std::string& why) const;
    bool Text(const char* key, std::string& out) const;
    bool Int(const char* key, int& out) const;
    bool Number(const char* key, float& out) const;
    bool Bool(const char* key, bool& out) const;
    bool Texts(const char* key, std::vector<std::string>& out) const;
    // The child named by the member (none when the member is absent); a name that is not a child
    // fails.
    bool Child(const char* key, Engine::GameObject*& out) const;
    template <class T>
    bool ChildComponent(const char* key, T*& out) const {
        Engine::GameObject* go = nullptr;
        out = nullptr;
        if (!Child(key, go)) return false;
        if (!go) return true;
        out = go->GetComponent<T>();
        return out ? true : Fail(std::string("\"") + key + "\" names a child without the part it needs");
    }

private:
    Engine::GameObject& element_;
    const Engine::Json& params_;
    std::string* error_;
};

}  // namespace Kestrel
