#pragma once
// Builds the main scene: one object per controller, each registering itself as its class's
// `main`, their configuration tables from the content folder, and the templates. Each subsystem
// adds its controller and its tables here, one call each.
#include <string>

namespace Kestrel {

namespace Engine {
class ContentAssistant;
class GameObject;
class World;
}  // namespace Engine
class AnimationAssistant;
class FieldAssistant;
class ProjectParameters;
class SessionAssistant;

struct MainScene {
    ProjectParameters* parameters = nullptr;
    Engine::ContentAssistant* content = nullptr;
    SessionAssistant* session = nullptr;
    FieldAssistant* field = nullptr;
    AnimationAssistant* animation = nullptr;
    // Configuration that could not be read (already logged); empty when everything loaded.
    std::string errors;
};

MainScene BuildMainScene(Engine::World& world);

}  // namespace Kestrel
