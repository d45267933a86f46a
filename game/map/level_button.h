#pragma once
// A level's button on the map: its number, its stars, the Hard marker and the lock; the current
// level's button plays its unlock animation and then keeps moving, with the player's icon
// bouncing above it.
#include <cstdint>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/board/level_profile.h"

namespace Kestrel {

namespace Engine {
class GameObject;
class SkeletonAnimation;
class TextMesh;
class Transform;
}  // namespace Engine

class LevelButton : public Engine::Component {
public:
    // The player's map icon, on the current level's button.
    static inline Engine::Ref<Engine::GameObject> objCurrentUser;

    int32_t level = 0;
    Difficults difficult = Difficults::Normal;
    Engine::Ref<Engine::Transform> stars;  // its children are the three stars
    Engine::Ref<Engine::TextMesh> level_number;
    Engine::Ref<Engine::GameObject> isHard;
    Engine::Ref<Engine::GameObject> isLocked;
    Engine::Ref<Engine::SkeletonAnimation> animation;

    // The picture names of the button's states and of a star that is won or not.
    struct Art {
        std::string plain, locked, current, starOn, starOff;
    };
    static inline Art art;

    // The player's current level is below this one.
    bool IsLocked() const;
    // Shows the level's number, stars, marker and lock, and animates the current level.
    void Initialize();
    // A press on the button (from the map's pointer handling).
    void OnPress();

    // Stars of a best score on a level: 0 to 3 against the level's star scores.
    static int StarsFor(const LevelProfile& level, int score);

private:
    Engine::Routine UnlockRoutine();
};

}  // namespace Kestrel
