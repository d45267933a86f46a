#include "game/tutorial/install.h"

#include <string>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/scene_context.h"
#include "engine/world.h"
#include "game/session/session_assistant.h"
#include "game/shell/page_table.h"
#include "game/tutorial/tutorial_content.h"
#include "game/tutorial/tutorial_page.h"
#include "game/tutorial/tutorial_page_outer_tab.h"
#include "game/tutorial/tutorial_page_tab.h"

namespace Kestrel {
namespace {
// The hand over the board, one cell in size (the page scales it to the cell). Its fingertip is
// the object's position, so it points at the cell it stands on.
void RegisterHand(Engine::ContentAssistant& content) {
    content.Register("TutorialHand", [](Engine::World& world) {
        Engine::GameObject* hand = world.CreateGameObject("TutorialHand");
        Engine::GameObject* picture = world.CreateGameObject("Picture", hand->transform);
        picture->transform->localPosition = {0.29f, -0.45f, 0};
        auto* r = picture->AddComponent<Engine::SpriteRenderer>();
        r->sprite = "TutorialHand";
        r->size = {1.4f, 1.4f};
        // Over the lifted cells and over the page's backdrop.
        r->sortingLayerName = "UI";
        r->sortingOrder = 40;
        return hand;
    });
}
}  // namespace

void InstallTutorial(Engine::SceneContext& scene) {
    // A new scene starts with no tutorial on screen.
    TutorialPageTab::currentTutorial = TutorialType::NONE;
    TutorialPageOuterTab::currentTutorial = TutorialPageOuterType::NONE;
    TutorialPage::shown = nullptr;
    scene.LoadTable("config/tutorials.json", true, [](const std::string& text, std::string* error) {
        return TutorialContent::Load(text, error);
    });
    PageTable::RegisterBehaviour("TutorialPageTab", TutorialPageTab::Build);
    PageTable::RegisterBehaviour("TutorialPageOuterTab", TutorialPageOuterTab::Build);
    RegisterHand(scene.content);
    if (SessionAssistant* session = scene.controllers.Get<SessionAssistant>()) {
        session->hooks.tutorialRunning = [] { return TutorialPageTab::currentTutorial != TutorialType::NONE; };
        session->hooks.storeTutorial = [](TutorialType type) { TutorialPageTab::currentTutorial = type; };
        session->hooks.storeOuterTutorial = [](TutorialPageOuterType type) { TutorialPageOuterTab::currentTutorial = type; };
    }
}

}  // namespace Kestrel
