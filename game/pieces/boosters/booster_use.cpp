#include "game/pieces/boosters/booster_use.h"

#include "engine/game_object.h"
#include "engine/ui/selectable.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/page_names.h"

namespace Kestrel {
namespace {
// The element's button, or a new one: the page file gives the look, the behaviour the action.
template <class F>
uint64_t Listen(Engine::Component& owner, Engine::Ref<Engine::Button>& button, F onClick) {
    button = owner.GetComponent<Engine::Button>();
    if (!button) button = owner.gameObject->AddComponent<Engine::Button>();
    return button->onClick.AddListener(std::move(onClick));
}
}  // namespace

void BoosterUse::Awake() {
    clickToken_ = Listen(*this, button, [] { UseItem(); });
}

void BoosterUse::OnDestroy() {
    if (Engine::Button* b = button.get()) b->onClick.RemoveListener(clickToken_);
}

void BoosterPageClose::Awake() {
    Engine::Ref<BoosterPageClose> self(this);
    clickToken_ = Listen(*this, button, [self] {
        if (self) self->Close();
    });
}

void BoosterPageClose::OnDestroy() {
    if (Engine::Button* b = button.get()) b->onClick.RemoveListener(clickToken_);
}

void BoosterPageClose::Close() {
    UIAssistant* ui = UIAssistant::main;
    if (!ui) return;
    if (previous)
        ui->ShowPreviousPage();
    else
        ui->ShowPage(Pages::Field);
}

}  // namespace Kestrel
