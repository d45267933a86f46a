/*
 * Shows one tutorial page over a running level. Enabling it raises the cells of slotpoint to the
 * page's own layer and notes each raised part in lifted_; Restore works through that list to undo
 * it, and emptying the list makes repeated calls harmless. A page that waits for a move is carried
 * on by the MoveWait coroutine, other pages by their Next button, and both arrive at PressNext.
 * From there control passes to nextPage or, after the last page, to EndTutorial, which PressSkip
 * reaches directly.
 */
#include "game/tutorial/tutorial_page.h"

#include <algorithm>
#include <cctype>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/rendering.h"
#include "engine/tween.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"
#include "game/board/element_utils.h"
#include "game/board/ibiscuit.h"
#include "game/board/iblock.h"
#include "game/board/jam.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/profile/tracking.h"
#include "game/session/session_assistant.h"
#include "game/tutorial/tutorial_page_tab.h"
#include "game/utils/utils.h"

namespace Kestrel {
namespace {
// Drawing orders of a lifted cell's parts, bottom to top, and where they go back to.
constexpr int kGlowOrder = 0, kCellOrder = 1, kJamOrder = 2, kLayerOrder = 3, kChipOrder = 8, kBlockOrder = 9;

Engine::SpriteRenderer* CellSprite(const Slot& cell) { return cell.GetComponent<Engine::SpriteRenderer>(); }

// Null is accepted because callers pass the result of a component lookup or a stored reference
// straight in.
void SetLayer(Engine::Renderer* r, const std::string& layer, int order) {
    if (!r) return;
    r->sortingLayerName = layer;
    r->sortingOrder = order;
}

std::string Cell(Utils::int2 c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }
}  // namespace

// Empty once Restore has run, so also while the player's swap is still playing out.
std::vector<Slot*> TutorialPage::HighlightedCells() const {
    std::vector<Slot*> cells;
    for (const Lifted& l : lifted_)
        if (Slot* s = l.cell.get()) cells.push_back(s);
    return cells;
}

Engine::Image* TutorialPage::Backdrop() const {
    if (Engine::Image* own = imgBG.get()) return own;
    // Four parent() steps from the page itself; if the hierarchy ends sooner the result is null,
    // which the callers check for.
    Engine::Transform* t = transform;
    for (int up = 0; up < 4 && t; ++up) t = t->parent();
    return t ? t->GetComponent<Engine::Image>() : nullptr;
}

// ---- showing and hiding ------------------------------------------------------------------------
void TutorialPage::OnEnable() {
    shown = this;
    // Set before Highlight, because Lift reads layer_ for every part it raises.
    layer_ = waitforuserinter ? "Tutorial" : "UI";
    moved_ = false;
    ShowControls(true);
    if (waitforuserinter) StartCoroutine(MoveWait());
    Highlight();
    // Has to follow Highlight, whose call to Restore would destroy a hand made earlier.
    MakeHand();
    if (Engine::Image* backdrop = Backdrop()) {
        backdrop->SetEnabled(true);
        // Over a move the board must be reachable through it; elsewhere it keeps presses off the
        // board and the play page's controls.
        backdrop->raycastTarget = !waitforuserinter;
    }
}

void TutorialPage::OnDisable() {
    Restore();
    // Cleared only while it still points here, so a page that has registered itself in the
    // meantime is not wiped out.
    if (shown == this) shown = nullptr;
}

void TutorialPage::OnDestroy() {
    if (shown == this) shown = nullptr;
}

void TutorialPage::ShowControls(bool visible) {
    // Not every page has all three: BuildTutorial sets area only on pages that wait for a move and
    // bntNext only on the others.
    for (const auto* part : {&area, &bntSkip, &bntNext})
        if (Engine::GameObject* go = part->get()) go->SetActive(visible);
}

// ---- the cells ---------------------------------------------------------------------------------
void TutorialPage::Highlight() {
    // Cells still raised go back first; otherwise Lift would record their raised layers as the
    // ones to return to.
    Restore();
    const std::string tutorial = transform->parent() ? transform->parent()->gameObject->name : std::string("?");
    for (Utils::int2 c : slotpoint) {
        Slot* cell = Slot::GetSlot(c);
        if (!cell) {
            Engine::Log::Warning("tutorial " + tutorial + " names the cell " + Cell(c) + ", which this board does not have; it is not highlighted");
            continue;
        }
        // A cell listed twice is lifted once. A second Lift would store the already raised order
        // of the chip's parts, and Restore, applying that entry last, would leave them raised.
        const bool twice = std::any_of(lifted_.begin(), lifted_.end(), [cell](const Lifted& l) { return l.cell.get() == cell; });
        if (!twice) Lift(*cell);
    }
}

void TutorialPage::Lift(Slot& cell) {
    Lifted l;
    l.cell = &cell;
    // The object layer gets the same name as the sorting layer. It is what ties the cell to the
    // "Tutorial" mask that TutorialPageTab gives the board input, while the sorting layer only
    // affects drawing.
    cell.gameObject->layer = Engine::LayerMask::NameToLayer(layer_);
    Engine::SpriteRenderer* sprite = CellSprite(cell);
    SetLayer(sprite, layer_, kCellOrder);
    if (Jam* jam = cell.jam.get()) {
        l.jam = jam;
        Elements::SetLayer(jam->GetComponent<Engine::MeshRenderer>(), layer_, kJamOrder);
    }
    if (IBiscuit* layer = cell.biscuit.get()) {
        l.layer = layer;
        layer->SetSortingLayer(layer_, kLayerOrder);
    }
    if (Chip* chip = cell.chip()) {
        l.chip = chip;
        chip->SetSortingLayer(layer_, kChipOrder);
        // Whatever else the piece draws keeps its place just above the piece.
        for (Engine::Renderer* r : chip->gameObject->GetComponentsInChildren<Engine::Renderer>()) {
            // The main mesh stays out of chipParts, because Restore resets the chip through its
            // own SetSortingLayer.
            if (r == chip->meshrend.get()) continue;
            // Recorded before the change below, since these renderers have no fixed home layer
            // that Restore could fall back on.
            l.chipParts.push_back({r, r->sortingLayerName, r->sortingOrder});
            // An order of 1 becomes 9 and an order of -3 becomes 8, so no part sinks below the
            // piece.
            SetLayer(r, layer_, kChipOrder + std::max(0, r->sortingOrder));
        }
    }
    if (IBlock* block = cell.block.get()) {
        l.block = block;
        block->SetSortingLayer(layer_, kBlockOrder);
    }
    // A soft rim under the lifted cells outlines them against the backdrop.
    if (sprite) {
        Engine::GameObject* glow = cell.gameObject->world->CreateGameObject("TutorialGlow", cell.transform);
        glow->transform->localPosition = {0, 0, 0};
        auto* r = glow->AddComponent<Engine::SpriteRenderer>();
        r->sprite = "TutorialGlow";
        // Centred on the cell and 1.3 times its size, so a cell 100 wide gets a glow 130 wide that
        // shows 15 on either side.
        r->size = sprite->size * 1.3f;
        SetLayer(r, layer_, kGlowOrder);
        l.glow = glow;
    }
    lifted_.push_back(std::move(l));
}

// Cells, jams, biscuits, chips and blocks return to fixed layers, the chip's other renderers to
// their recorded ones. It works from the stored references and not from what the cell holds now,
// as a swap may have changed that. The hand goes too.
void TutorialPage::Restore() {
    for (Lifted& l : lifted_) {
        if (Slot* cell = l.cell.get()) {
            cell->gameObject->layer = Engine::LayerMask::NameToLayer("Slot");
            SetLayer(CellSprite(*cell), "Slots", 0);
        }
        if (Jam* jam = l.jam.get()) Elements::SetLayer(jam->GetComponent<Engine::MeshRenderer>(), "Slots", 1);
        if (IBiscuit* layer = l.layer.get()) layer->SetSortingLayer("Slots", 2);
        if (Chip* chip = l.chip.get()) chip->SetSortingLayer("Chips", 0);
        for (const Lifted::Part& part : l.chipParts) SetLayer(part.renderer.get(), part.layer, part.order);
        if (IBlock* block = l.block.get()) block->SetSortingLayer("SlotFront", 0);
        if (Engine::GameObject* glow = l.glow.get()) glow->world->Destroy(glow);
    }
    lifted_.clear();
    DestroyHand();
}

// ---- the hand ----------------------------------------------------------------------------------
void TutorialPage::MakeHand() {
    DestroyHand();
    if (!tutorialHand || slotpoint.empty()) return;
    Slot* first = Slot::GetSlot(slotpoint[0]);
    Engine::ContentAssistant* content = Engine::ContentAssistant::main;
    // Without a first cell there is no hand, though Highlight still lifts the remaining cells.
    if (!first || !content) return;
    Engine::GameObject* hand = content->GetItem("TutorialHand", first->transform->position());
    if (!hand) return;
    // On the board, so it follows the board wherever it is drawn.
    if (Engine::GameObject* board = Slot::folder.get()) hand->transform->SetParent(board->transform);
    // Copied after the change of parent, because a local position is read relative to the current
    // parent.
    hand->transform->localPosition = first->transform->localPosition;
    if (const Engine::SpriteRenderer* sprite = CellSprite(*first))
        hand->transform->localScale = Engine::Vector3(sprite->size.x, sprite->size.y, 1);
    objHand = hand->transform;
    Slot* second = slotpoint.size() > 1 ? Slot::GetSlot(slotpoint[1]) : nullptr;
    // With a single cell, or a second one the board lacks, the hand rests on the first.
    if (!second) return;
    // One second from cell to cell at even speed, then a jump back to the start, without end. The
    // hand is set as the tween's target so that DestroyHand can stop it by that object.
    Engine::DOLocalMove(hand->transform, second->transform->localPosition, 1)
        ->SetEase(Engine::Ease::Linear)
        .SetLoops(-1, Engine::LoopType::Restart)
        .SetTarget(hand);
}

void TutorialPage::DestroyHand() {
    if (Engine::Transform* hand = objHand.get()) {
        // The loop never finishes by itself, so it is stopped before the transform it moves is
        // destroyed.
        Engine::DOKill(hand->gameObject);
        hand->gameObject->world->Destroy(hand->gameObject);
    }
    objHand = nullptr;
}

// ---- ending ------------------------------------------------------------------------------------
Engine::Routine TutorialPage::MoveWait() {
    auto swapping = [] {
        const SessionAssistant* s = SessionAssistant::main;
        return s && s->swaping;
    };
    while (!swapping()) co_await Engine::NextFrame{};
    moved_ = true;
    ShowControls(false);
    if (Engine::Image* backdrop = Backdrop()) backdrop->SetEnabled(false);
    // Done as the swap starts, so the pieces go back to their usual layers while they move and not
    // only when the page closes.
    Restore();
    while (swapping()) co_await Engine::NextFrame{};
    auto still = [] { return SessionAssistant::main && SessionAssistant::main->CanIWait(); };
    co_await Utils::Utils::WaitFor(still, SessionAssistant::GetDelayTime(0.5f));
    PressNext();
}

void TutorialPage::PressNext() {
    // A press that arrives after the page has been left is ignored, so the tutorial cannot advance
    // or finish twice from here.
    if (!gameObject->activeInHierarchy()) return;
    Engine::GameObject* next = nextPage.get();
    // Switched off before the next page is switched on, so this page's cells are back and shown is
    // cleared before the next one lifts its own.
    gameObject->SetActive(false);
    if (next)
        next->SetActive(true);
    else
        EndTutorial("complete");
}

// Leaves the whole tutorial, whatever pages remain, and does not switch this page off itself.
void TutorialPage::PressSkip() {
    if (gameObject->activeInHierarchy()) EndTutorial("skip");
}

void TutorialPage::EndTutorial(std::string_view action) {
    // After a skip the page is still active, so cells and controls are taken down here; after the
    // last page's PressNext the cells are normally back already.
    Restore();
    ShowControls(false);
    const std::string tutorial = transform->parent() ? transform->parent()->gameObject->name : std::string("?");
    const LevelProfile* level = LevelProfile::main.get();
    Engine::Log::Info("tutorial " + tutorial + (level ? " of level " + std::to_string(level->level) : std::string()) + ": " +
                      std::string(action));
    std::string name = tutorial;
    // The tracked name is lower case while the log keeps the original. The unsigned char parameter
    // matters because tolower is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    Tracking::LogAtLevel("c_tutorial", {name, std::string(action)});
    // The return runs as a coroutine of the tab, because this page may already be inactive.
    if (TutorialPageTab* tab = TutorialPageTab::main) tab->ReturnToBoard();
    if (LevelProfile::main) LevelProfile::main->tutorial = TutorialType::NONE;
}

}  // namespace Kestrel
