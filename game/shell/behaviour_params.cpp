/*
 * Reads optional, typed members of a JSON object into the caller's fields. Each reader returns
 * true when the member is absent or valid, and passes a type error to Fail, so calls can be
 * chained and stop at the first problem. Child builds on Text and looks the path up under the
 * element.
 */
#include "game/shell/behaviour_params.h"

#include "engine/json_full.h"

namespace Kestrel {

// Returns false in every case, so a reader can report and leave in one statement. Without an error
// target the reason is dropped.
bool BehaviourParams::Fail(const std::string& why) const {
    if (error_) *error_ = why;
    return false;
}

bool BehaviourParams::Text(const char* key, std::string& out) const {
    if (!params_.contains(key)) return true;
    if (!params_[key].is_string()) return Fail(std::string("\"") + key + "\" must be a text");
    out = params_[key].get<std::string>();
    return true;
}

bool BehaviourParams::Int(const char* key, int& out) const {
    if (!params_.contains(key)) return true;
    if (!params_[key].is_number_integer()) return Fail(std::string("\"") + key + "\" must be an integer");
    out = params_[key].get<int>();
    return true;
}

bool BehaviourParams::Number(const char* key, float& out) const {
    if (!params_.contains(key)) return true;
    // Whole numbers are accepted here too, while Int refuses fractions.
    if (!params_[key].is_number()) return Fail(std::string("\"") + key + "\" must be a number");
    out = params_[key].get<float>();
    return true;
}

bool BehaviourParams::Bool(const char* key, bool& out) const {
    if (!params_.contains(key)) return true;
    if (!params_[key].is_boolean()) return Fail(std::string("\"") + key + "\" must be true or false");
    out = params_[key].get<bool>();
    return true;
}

bool BehaviourParams::Texts(const char* key, std::vector<std::string>& out) const {
    if (!params_.contains(key)) return true;
    const Engine::Json& list = params_[key];
    if (!list.is_array()) return Fail(std::string("\"") + key + "\" must be a list of texts");
    // Collected aside first, so a list with one bad item leaves the caller's field as it was.
    std::vector<std::string> read;
    for (const auto& item : list) {
        if (!item.is_string()) return Fail(std::string("\"") + key + "\" must be a list of texts");
        read.push_back(item.get<std::string>());
    }
    out = std::move(read);
    return true;
}

// Unlike the other readers, this clears out first. An absent or empty path succeeds with null, so
// callers must test the pointer as well as the result.
bool BehaviourParams::Child(const char* key, Engine::GameObject*& out) const {
    out = nullptr;
    std::string path;
    if (!Text(key, path)) return false;
    if (path.empty()) return true;
    Engine::Transform* t = element_.transform->Find(path);
    if (!t) return Fail(std::string("\"") + key + "\" names \"" + path + "\", which is not a child");
    out = t->gameObject;
    return true;
}

}  // namespace Kestrel
