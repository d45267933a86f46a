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

    // The title page and its routine (the remote configuration, the terms); its play control
    // starts play through the cloud sync.
    void ShowTitle();
    // Plays the levels of one file: they replace the stage in the registry, and the one numbered
    // `first` (or the first of them) starts at once (the lives page when none is left). False,
    // with the reason, when there is nothing to play.
    bool PlayLevels(const std::vector<std::shared_ptr<LevelProfile>>& levels, std::optional<int> first, std::string* error);
    // Loads the player's stage and opens `page` (the map opens with its map).
    Engine::RoutineHandle OpenPage(std::string page);

    // The preview's play button.
    static void StartLevel();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    Engine::Routine OnOpenPage(std::string page);
    // The cloud sync a start of play runs first (it ends at once without a backend), so that
    // whatever waits for the sync to be done does not wait for ever.
    static void SyncAtStart();
    // The life clock, the map treasures and the first-start grant, without the map's popups.
    static void PrepareProfile();
};

}  // namespace Kestrel
