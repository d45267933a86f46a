/*
 * Registers the enabled page as shown and, if it waits for the player, hides its panel at the next
 * press.
 */
#include "game/tutorial/tutorial_page_outer.h"

#include "engine/game_object.h"
#include "engine/input.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/utils/utils.h"

namespace Kestrel {

void TutorialPageOuter::OnEnable() {
    shown = this;
    if (waitforuserinter) StartCoroutine(CloseOnPress());
}

void TutorialPageOuter::OnDisable() {
    if (shown == this) shown = nullptr;
}

Engine::Routine TutorialPageOuter::CloseOnPress() {
    auto settled = [] { return CPanel::Settled(); };
    // Presses during the panel's animation do not count, so the tap that opened the popup cannot
    // also close it.
    co_await Utils::Utils::WaitFor(settled, 0);
    while (!Engine::Input::GetMouseButtonDown(0)) co_await Engine::NextFrame{};
    Close();
}

void TutorialPageOuter::Close() {
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::Tutorial_Outer, false);
}

}  // namespace Kestrel
