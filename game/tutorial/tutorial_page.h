#pragma once
// One page of an in-level tutorial: it lifts a few cells above the dimming backdrop, points at the
// move with the hand, and ends either by its Next button or, on a page that waits for the player,
// once the player has swapped and the board has settled. The pages of one tutorial are the
// children of an object named after its TutorialType, in order.
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/utils/int2.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class Image;
class Renderer;
class Transform;
}  // namespace Engine
class Chip;
class IBiscuit;
class IBlock;
class Jam;
class Slot;

class TutorialPage : public Engine::Component {
public:
    // The page on screen, for the level driver and the tests.
    static inline TutorialPage* shown = nullptr;

    bool waitforuserinter = false;
    // Cells to highlight; the hand goes from the first to the second.
    std::vector<Utils::int2> slotpoint;
    Engine::Ref<Engine::Image> imgBG;  // none: the image of the object four levels up
    Engine::Ref<Engine::GameObject> area;
    Engine::Ref<Engine::GameObject> bntSkip;
    Engine::Ref<Engine::GameObject> bntNext;
    Engine::Ref<Engine::GameObject> nextPage;
    bool tutorialHand = false;
    Engine::Ref<Engine::Transform> objHand;

    // The layer the highlighted cells are on while the page is up: "Tutorial" on a page that
    // waits for a move (those cells are the only ones the board input picks), "UI" otherwise.
    const std::string& highlightLayer() const { return layer_; }
    // The page is up and still waits for the player's move (it has not begun).
    bool WaitsForMove() const { return waitforuserinter && !moved_ && isActiveAndEnabled(); }
    // The cells the page lifted and has not yet put back.
    std::vector<Slot*> HighlightedCells() const;

    void PressNext();
    void PressSkip();
    // Puts the cells back, returns to the board and clears the level's tutorial, so a restart
    // of the level shows none. `action` is "complete" or "skip".
    void EndTutorial(std::string_view action);
    // The backdrop: imgBG, else the image of the object four levels above the page.
    Engine::Image* Backdrop() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // One lifted cell and the parts it was drawn with, so each goes back even after a swap has
    // moved pieces on.
    struct Lifted {
        Engine::Ref<Slot> cell;
        Engine::Ref<Chip> chip;
        Engine::Ref<IBlock> block;
        Engine::Ref<Jam> jam;
        Engine::Ref<IBiscuit> layer;
        Engine::Ref<Engine::GameObject> glow;
        // The chip's other renderers (a stone's number ...), with their layer and order.
        struct Part {
            Engine::Ref<Engine::Renderer> renderer;
            std::string layer;
            int order = 0;
        };
        std::vector<Part> chipParts;
    };
    std::vector<Lifted> lifted_;
    std::string layer_ = "UI";
    bool moved_ = false;

    Engine::Routine MoveWait();
    void Highlight();
    void Lift(Slot& cell);
    void Restore();
    void MakeHand();
    void DestroyHand();
    void ShowControls(bool visible);
};

}  // namespace Kestrel
