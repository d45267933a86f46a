/*
 * Keeps an element's text equal to the phrase of its key by comparing a remembered revision with
 * the current one in LateUpdate, looking the phrase up only when they differ.
 */
#include "game/shell/localized_text.h"

#include <utility>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/shell/localization_assistant.h"

namespace Kestrel {

void LocalizedText::LateUpdate() {
    if (seen_ != LocalizationAssistant::revision()) Apply();
}

void LocalizedText::Apply() {
    // Noted before the early return, so an incomplete component waits for the next revision
    // instead of retrying every frame.
    seen_ = LocalizationAssistant::revision();
    Engine::Text* t = text.get();
    if (!t || key.empty() || !LocalizationAssistant::main) return;
    const std::string& phrase = (*LocalizationAssistant::main)[key];
    if (t->text != phrase) t->text = phrase;
}

LocalizedText* LocalizedText::Attach(Engine::GameObject& element, std::string key) {
    auto* localized = element.GetComponent<LocalizedText>();
    if (!localized) localized = element.AddComponent<LocalizedText>();
    localized->text = element.GetComponent<Engine::Text>();
    localized->key = std::move(key);
    localized->Apply();
    return localized;
}

}  // namespace Kestrel
