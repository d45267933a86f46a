/*
 * Connects two page buttons to their clicks. One raises the shared flag BoosterUse::busy, the
 * other changes the page. Each component keeps its listener's token so that OnDestroy can take the
 * handler off again.
 */
#include "game/pieces/boosters/booster_use.h"

#include "engine/game_object.h"
#include "engine/ui/selectable.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_build.h"
#include "game/shell/page_names.h"

namespace Kestrel {
using UIBuild::ListenToClick;

void BoosterUse::Awake() {
    clickToken_ = ListenToClick(*this, button, [] { UseItem(); });
}

void BoosterUse::OnDestroy() {
    if (Engine::Button* b = button.get()) b->onClick.RemoveListener(clickToken_);
}

void BoosterPageClose::Awake() {
    // The handler holds a Ref, not a bare `this`, so a click after the component is gone does
    // nothing.
    Engine::Ref<BoosterPageClose> self(this);
    clickToken_ = ListenToClick(*this, button, [self] {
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
