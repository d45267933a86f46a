/*
 * Puts the shell together on the main scene: a canvas root that carries the page system, the
 * controllers for texts, sound and input events, and the actions that pages call by name. Reading
 * the page files is put off to an AfterInstall callback, since building an element fails on a
 * behaviour nobody has registered yet.
 */
#include "game/shell/install.h"

#include "engine/game_object.h"
#include "engine/scene_context.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "game/shell/audio_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/localization_assistant.h"
#include "game/shell/page_table.h"
#include "game/shell/sync_pages.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {
namespace {
void RegisterActions() {
    using UIElements::RegisterAction;
    RegisterAction("ShowPage", [](const std::string& page) {
        if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(page);
    });
    RegisterAction("StackPage", [](const std::string& page) {
        // Does nothing while CPanel::Settled() is false, a condition ShowPage does not have.
        if (UIAssistant* ui = UIAssistant::main; ui && CPanel::Settled()) ui->StackPage(page, true);
    });
    RegisterAction("ShowPreviousPage", [](const std::string&) {
        if (UIAssistant* ui = UIAssistant::main; ui && CPanel::Settled()) ui->ShowPreviousPage();
    });
}
}  // namespace

void InstallShell(Engine::SceneContext& scene) {
    Engine::GameObject* root = scene.world.CreateUIObject("UIAssistant");
    root->AddComponent<Engine::Canvas>();
    UIAssistant* ui = root->AddComponent<UIAssistant>();
    scene.controllers.Add(ui);
    LocalizationAssistant::Settings languages;
    // The reader fills a local by reference and Configure uses it straight afterwards, so
    // LoadTable has to run it before returning.
    scene.LoadTable("config/languages.json", true, [&languages](const std::string& text, std::string* error) {
        return languages.Read(text, error);
    });
    scene.AddController<LocalizationAssistant>("LocalizationAssistant")->Configure(languages);
    scene.AddController<AudioAssistant>("AudioAssistant");
    scene.AddController<Engine::EventSystem>("EventSystem");
    RegisterActions();
    InstallSyncPages(*ui);
    scene.AfterInstall([ui](Engine::SceneContext& s) {
        std::string error;
        if (!PageTable::LoadFolder(*ui, "ui/pages", &error)) s.Fail("ui/pages unreadable: " + error);
    });
}

}  // namespace Kestrel
