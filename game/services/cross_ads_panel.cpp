/*
 * Keeps the promotion panel in step with CrossAdsAssistant by polling. OnEnable hands the panel's
 * image to the assistant and starts a load; ShowState, run then and on every Update, compares the
 * assistant's state with what is on show. The assistant does not signal the panel when a load
 * ends: the next Update sees it.
 */
#include "game/services/cross_ads_panel.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/services/cross_ads_assistant.h"
#include "game/shell/behaviour_params.h"

namespace Kestrel {
namespace {

// ShowState calls this every frame, so SetActive is called only on a real change; a null element
// is ignored.
void Show(Engine::GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

void CrossAdsPanel::OnEnable() {
    CrossAdsAssistant* ads = CrossAdsAssistant::main;
    if (ads && !ads->crossAds.empty()) {
        // Set before the load starts, so that the assistant already has this panel's image when
        // the routine runs.
        ads->crossAdsImage = image;
        ads->LoadCrossAds(false);
    }
    // Brought up to date at once, without waiting for the first Update.
    ShowState();
}

void CrossAdsPanel::Update() { ShowState(); }

void CrossAdsPanel::ShowState() {
    const CrossAdsAssistant* ads = CrossAdsAssistant::main;
    const bool none = !ads || ads->crossAds.empty();
    const bool waiting = !none && ads->IsLoading();
    const CrossAdsAssistant::CrossAds* entry = none ? nullptr : ads->Current();
    Engine::Image* picture = image.get();
    // Until its first picture arrives the image has nothing to show.
    Show(picture ? picture->gameObject : nullptr, !none && picture && !picture->sprite.empty());
    Show(loading.get(), waiting);
    Show(empty.get(), none);
    Show(play.get(), entry != nullptr);
    if (Engine::Text* t = title.get()) {
        const std::string text = entry ? entry->title : std::string();
        if (t->text != text) t->text = text;
    }
}

bool CrossAdsPanel::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    Engine::Image* picture = nullptr;
    Engine::Text* name = nullptr;
    Engine::GameObject *spinner = nullptr, *nothing = nullptr, *button = nullptr;
    if (!p.ChildComponent("image", picture) || !p.ChildComponent("title", name) || !p.Child("loading", spinner) ||
        !p.Child("empty", nothing) || !p.Child("play", button))
        return false;
    // A lookup can succeed and still give null, so the image is checked apart; the other four may
    // stay null and ShowState passes over them.
    if (!picture) return p.Fail("a CrossAdsPanel needs the \"image\" its pictures are shown on");
    auto* panel = element.AddComponent<CrossAdsPanel>();
    panel->image = picture;
    panel->title = name;
    panel->loading = spinner;
    panel->empty = nothing;
    panel->play = button;
    return true;
}

}  // namespace Kestrel
