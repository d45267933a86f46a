#pragma once
// What each part of the game receives while the main scene is built: the world to create its
// controllers in, the template factory, a reader for its configuration tables, and a list of steps
// that wait for every part to be installed (the page files, for instance, name behaviours and
// actions that any part may register).
#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/world.h"

namespace Kestrel::Engine {

class ContentAssistant;

// The controllers of a scene by type, for code that holds the scene rather than a controller.
class ControllerSet {
public:
    template <class T>
    void Add(T* controller) {
        byType_[std::type_index(typeid(T))] = controller;
    }
    // The controller of type T, or none.
    template <class T>
    T* Get() const {
        auto it = byType_.find(std::type_index(typeid(T)));
        return it == byType_.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<std::type_index, Component*> byType_;
};

class SceneContext {
public:
    // Creates the template factory first: every part registers templates in it.
    explicit SceneContext(World& world);

    World& world;
    ContentAssistant& content;
    ControllerSet controllers;

    // A controller on an object of its own, registered by its type.
    template <class T>
    T* AddController(const char* name) {
        T* controller = world.CreateGameObject(name)->template AddComponent<T>();
        controllers.Add(controller);
        return controller;
    }

    // Reads a configuration table of the content folder and hands it to `apply`. A table that is
    // missing (when required) or refused is logged and noted in `errors`; the controller keeps
    // what it had.
    using TableReader = std::function<bool(const std::string& text, std::string* error)>;
    void LoadTable(const char* path, bool required, const TableReader& apply);
    // Notes a fault in the content (already worded for the log); it is logged here.
    void Fail(const std::string& message);

    // Runs `step` once every part has been installed, in the order the steps were added.
    void AfterInstall(std::function<void(SceneContext&)> step);
    // Runs the waiting steps; the scene builder calls it last.
    void Complete();

    // Faults in the content, one line each; empty when everything loaded.
    std::string errors;

private:
    std::vector<std::function<void(SceneContext&)>> afterInstall_;
};

}  // namespace Kestrel::Engine
