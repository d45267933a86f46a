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
class ControlAssistant;
class FieldAssistant;
class GameCamera;
class ProfileAssistant;
class ProjectParameters;
class SessionAssistant;
class UIAssistant;

struct MainScene {
    ProjectParameters* parameters = nullptr;
    // The player's profile, read from the main key-value store as the scene is built.
    ProfileAssistant* profile = nullptr;
    Engine::ContentAssistant* content = nullptr;
    SessionAssistant* session = nullptr;
    FieldAssistant* field = nullptr;
    AnimationAssistant* animation = nullptr;
    UIAssistant* ui = nullptr;
    GameCamera* camera = nullptr;
    ControlAssistant* control = nullptr;
    // Configuration that could not be read (already logged); empty when everything loaded.
    std::string errors;
};

MainScene BuildMainScene(Engine::World& world);

}  // namespace Kestrel
