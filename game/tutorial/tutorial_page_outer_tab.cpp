/*
 * Builds the popup tutorials' pages once from TutorialContent::outer, then opens the first page of
 * the one named by currentTutorial whenever the container is enabled. That value must be set
 * before the enabling and is reset on disabling, so each showing needs it set again. If no page
 * can be opened, Update hides the panel.
 */
#include "game/tutorial/tutorial_page_outer_tab.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/selectable.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/tutorial/tutorial_content.h"
#include "game/tutorial/tutorial_look.h"
#include "game/tutorial/tutorial_page_outer.h"
#include "game/utils/enum_common.h"

namespace Kestrel {
namespace {
void BuildTutorial(Engine::GameObject& holder, const TutorialContent::Tutorial& content) {
    for (size_t i = 0; i < content.pages.size(); ++i) {
        const TutorialContent::Page& p = content.pages[i];
        Engine::GameObject* go = TutorialLook::NewPage(holder, i);
        auto* page = go->AddComponent<TutorialPageOuter>();
        page->waitforuserinter = p.waitforuserinter;
        Engine::GameObject* bubble = TutorialLook::Bubble(*go, p, !p.waitforuserinter);
        if (p.waitforuserinter) {
            TutorialLook::BubbleHint(*bubble, "tutorial_tap_to_continue");
        } else {
            // The listener holds a reference it can test and not a bare pointer, so a press with
            // no page behind it does nothing.
            Engine::Ref<TutorialPageOuter> self(page);
            Engine::GameObject* close = TutorialLook::BubbleButton(*bubble, "Close", "tutorial_got_it", "UIButtonGreen", true);
            close->GetComponent<Engine::Button>()->onClick.AddListener([self] {
                if (TutorialPageOuter* shownPage = self.get()) shownPage->Close();
            });
            page->bntClose = close;
        }
        if (!p.pointAt.empty()) TutorialLook::Pointer(*go, p.pointAt);
    }
}
}  // namespace

void TutorialPageOuterTab::Awake() { main = this; }

void TutorialPageOuterTab::OnDestroy() {
    if (main == this) main = nullptr;
}

void TutorialPageOuterTab::OnEnable() {
    // NONE becomes an empty name. A value without a member name would come back as its number and
    // simply match no tutorial.
    const std::string name =
        currentTutorial == TutorialPageOuterType::NONE ? std::string() : Utils::EnumCommon::ToString(currentTutorial);
    if (TutorialLook::OpenFirstPage(*transform, name)) return;
    Engine::Log::Warning("no popup tutorial pages for \"" + (name.empty() ? std::string("NONE") : name) + "\"; none is shown");
    // Not while the panel is still being switched on: on the next frame.
    empty_ = true;
}

void TutorialPageOuterTab::Update() {
    if (!empty_) return;
    // Cleared before the call, so the panel is asked to hide only once per showing.
    empty_ = false;
    if (UIAssistant* ui = UIAssistant::main) ui->SetPanelVisible(Pages::Tutorial_Outer, false);
}

void TutorialPageOuterTab::OnDisable() {
    currentTutorial = TutorialPageOuterType::NONE;
    empty_ = false;
}

bool TutorialPageOuterTab::Build(Engine::GameObject& element, const Engine::Json&, std::string*) {
    for (const TutorialContent::Tutorial& t : TutorialContent::outer) {
        BuildTutorial(*TutorialLook::NewTutorial(element, t.name), t);
    }
    // Added after the children, so the pages exist by the time the component is first enabled.
    element.AddComponent<TutorialPageOuterTab>();
    return true;
}

}  // namespace Kestrel
