#pragma once
// What happens between the pages that play shows by itself: the title, the start of play from
// it, a level file played on its own, a page opened at start (for screenshots and tests), and the
// profile saved on every page change. Escape (the phone's back button) pauses a level and closes
// the pause again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"

namespace Kestrel {

class LevelProfile;

class GameFlow : public Engine::Component {
public:
    static inline GameFlow* main = nullptr;

    // The title page, waiting for play.
    void ShowTitle();
    // Play from the title: the loading page, the stage of the player's level, then the start of
    // play, which opens the level map with its start-up popups.
    Engine::RoutineHandle StartPlay();
    // Plays the levels of one file: they replace the stage in the registry, and the one numbered
    // `first` (or the first of them) opens as the map would open it, or with `atOnce` starts as
    // the preview's play button starts it. False, with the reason, when there is nothing to play.
    bool PlayLevels(const std::vector<std::shared_ptr<LevelProfile>>& levels, std::optional<int> first, std::string* error,
                    bool atOnce = false);
    // Loads the player's stage and opens `page` (the map opens with its map).
    Engine::RoutineHandle OpenPage(std::string page);

    // The preview's play button.
    static void StartLevel();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    Engine::Routine OnStartPlay();
    Engine::Routine OnOpenPage(std::string page);
    // The life clock, the map treasures and the first-start grant, without the map's popups.
    static void PrepareProfile();
};

}  // namespace Kestrel
