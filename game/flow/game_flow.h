#pragma once
// What happens between the pages that play shows by itself: which level comes next, how a level
// is opened from its preview, and the profile saved on every page change. Escape (the phone's
// back button) pauses a level and closes the pause again.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace Kestrel {

class LevelProfile;

class GameFlow : public Engine::Component {
public:
    static inline GameFlow* main = nullptr;

    // The levels played one after another, and the one in play.
    struct PlayList {
        std::vector<std::shared_ptr<LevelProfile>> levels;
        size_t current = 0;
    };

    // Starts play: the life clock and the first-start grant, then the list's current level (or
    // the lives page when no life is left). False, with the reason, when it cannot be built.
    bool Begin(PlayList list, std::string* error);
    // The next level of the list (after the last, the first again), opened as the level map
    // opens a level: a timed one at once, a moves one on its preview.
    void PlayNextLevel();
    // Opens the list's level of that number as PlayNextLevel opens the next; false when the
    // list has none.
    bool PlayLevel(int number);
    // The preview's play button.
    static void StartLevel();

    const PlayList& list() const { return list_; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    PlayList list_;
    void OpenLevel(size_t index);
};

}  // namespace Kestrel
