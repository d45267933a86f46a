/*
 * Gathers content faults and deferred work while a scene is built. LoadTable passes a file's text
 * to its reader and sends failures to Fail, which logs them and appends them to errors. Complete
 * then drains the steps queued by AfterInstall.
 */
#include "engine/scene_context.h"

#include "engine/application.h"
#include "engine/content_assistant.h"
#include "engine/log.h"

namespace Kestrel::Engine {

namespace {
ContentAssistant& CreateContent(World& world) {
    return *world.CreateGameObject("ContentAssistant")->AddComponent<ContentAssistant>();
}
}  // namespace

SceneContext::SceneContext(World& w) : world(w), content(CreateContent(w)) { controllers.Add(&content); }

void SceneContext::LoadTable(const char* path, bool required, const TableReader& apply) {
    std::string text;
    if (!Application::ReadResource(path, text)) {
        if (required) Fail(std::string(path) + " is missing");
        return;
    }
    std::string error;
    if (!apply(text, &error)) Fail(std::string(path) + " unreadable: " + error);
}

void SceneContext::Fail(const std::string& message) {
    Log::Error(message);
    errors += message + "\n";
}

void SceneContext::AfterInstall(std::function<void(SceneContext&)> step) { afterInstall_.push_back(std::move(step)); }

void SceneContext::Complete() {
    // A step may add another; it runs after those already waiting.
    for (size_t i = 0; i < afterInstall_.size(); ++i) {
        // Moved out before the call, since a step that calls AfterInstall can reallocate the
        // vector and would otherwise destroy the function while it runs.
        auto step = std::move(afterInstall_[i]);
        step(*this);
    }
    afterInstall_.clear();
}

}  // namespace Kestrel::Engine
