/*
 * Builds every in-level tutorial from TutorialContent::tutorials as a chain of pages and opens the
 * one chosen by currentTutorial when the container is enabled. While it is enabled the board input
 * is masked to the "Tutorial" layer, and disabling it restores "Slot". The pages finish by calling
 * ReturnToBoard, which leaves for the field page in a coroutine once the panels have settled.
 */
#include "game/tutorial/tutorial_page_tab.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/selectable.h"
#include "game/session/control_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/tutorial/tutorial_content.h"
#include "game/tutorial/tutorial_look.h"
#include "game/tutorial/tutorial_page.h"
#include "game/utils/enum_common.h"

namespace Kestrel {
namespace {
// One tutorial's pages under `holder`, chained by nextPage.
void BuildTutorial(Engine::GameObject& holder, const TutorialContent::Tutorial& content) {
    TutorialPage* previous = nullptr;
    for (size_t i = 0; i < content.pages.size(); ++i) {
        const TutorialContent::Page& p = content.pages[i];
        Engine::GameObject* go = TutorialLook::NewPage(holder, i);
        auto* page = go->AddComponent<TutorialPage>();
        page->waitforuserinter = p.waitforuserinter;
        page->slotpoint = p.slotpoint;
        page->tutorialHand = p.tutorialHand;
        // With three pages this holds for i = 2, whose button then reads "tutorial_got_it"; the
        // earlier ones read "tutorial_next".
        const bool last = i + 1 == content.pages.size();
        Engine::GameObject* bubble = TutorialLook::Bubble(*go, p, true);
        Engine::Ref<TutorialPage> self(page);
        Engine::GameObject* skip = TutorialLook::BubbleButton(*bubble, "Skip", "tutorial_skip", "UIButtonGrey", false);
        skip->GetComponent<Engine::Button>()->onClick.AddListener([self] {
            if (TutorialPage* shownPage = self.get()) shownPage->PressSkip();
        });
        page->bntSkip = skip;
        // A page that waits for the move has no way on but the move (or the skip).
        if (!p.waitforuserinter) {
            Engine::GameObject* next = TutorialLook::BubbleButton(*bubble, "Next", last ? "tutorial_got_it" : "tutorial_next", "UIButtonGreen", true);
            next->GetComponent<Engine::Button>()->onClick.AddListener([self] {
                if (TutorialPage* shownPage = self.get()) shownPage->PressNext();
            });
            page->bntNext = next;
        } else {
            // ShowControls hides area when the swap begins, so here the whole bubble clears the
            // view of the board, not just its button.
            page->area = bubble;
        }
        if (!p.pointAt.empty()) TutorialLook::Pointer(*go, p.pointAt);
        // Linked backwards, as the following page does not exist when its predecessor is built.
        // The last page keeps an empty nextPage, which PressNext takes as the end of the tutorial.
        if (previous) previous->nextPage = go;
        previous = page;
    }
}
}  // namespace

void TutorialPageTab::Awake() { main = this; }

void TutorialPageTab::OnDestroy() {
    if (main == this) main = nullptr;
}

void TutorialPageTab::OnEnable() {
    const std::string name = currentTutorial == TutorialType::NONE ? std::string() : Utils::EnumCommon::ToString(currentTutorial);
    // Only pages that wait for a move put their cells on this layer; the others use "UI", so the
    // mask does not match their cells.
    if (ControlAssistant* control = ControlAssistant::main) control->SetLayerMask("Tutorial");
    if (TutorialLook::OpenFirstPage(*transform, name)) return;
    // The level names a tutorial the game has no pages for: it is played without one.
    Engine::Log::Warning("no tutorial pages for \"" + (name.empty() ? std::string("NONE") : name) + "\"; the level opens on the board");
    // Leaving the page also brings OnDisable, which lifts the input mask set above.
    ReturnToBoard();
}

void TutorialPageTab::OnDisable() {
    if (ControlAssistant* control = ControlAssistant::main) control->SetLayerMask("Slot");
    currentTutorial = TutorialType::NONE;
    // A routine cut short by hiding might never report done, and its old handle would then block
    // the return of the next tutorial.
    returning_ = {};
}

void TutorialPageTab::ReturnToBoard() {
    // A request made while a return is already under way is dropped, so the page change is asked
    // for once.
    if (returning_ && !returning_.done()) return;
    returning_ = StartCoroutine(ReturnToBoardRoutine());
}

Engine::Routine TutorialPageTab::ReturnToBoardRoutine() {
    // Not within the page change that is showing the tutorial: from the next frame on.
    do {
        // Waits before testing, so at least one frame passes even if the panels are settled
        // already.
        co_await Engine::NextFrame{};
    } while (!CPanel::Settled());
    if (UIAssistant* ui = UIAssistant::main) ui->ShowPage(Pages::Field);
}

bool TutorialPageTab::Build(Engine::GameObject& element, const Engine::Json&, std::string*) {
    for (const TutorialContent::Tutorial& t : TutorialContent::tutorials) {
        BuildTutorial(*TutorialLook::NewTutorial(element, t.name), t);
    }
    // Added last, so its first OnEnable finds the pages in place.
    element.AddComponent<TutorialPageTab>();
    return true;
}

}  // namespace Kestrel
