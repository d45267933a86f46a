#pragma once
// What the booster buttons are made of: one row per in-level booster button (its logic, its page
// kind, the level it unlocks at, the level limits it is offered on) and one per start booster of
// the level-start popup. Read from content/config/boosters.json by the scene builder; the page
// behaviours build their buttons from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/board/level_profile.h"
#include "game/pieces/boosters/booster_button.h"

namespace Kestrel {

class BoosterTable {
public:
    struct Booster {
        std::string boosterItemId;
        std::string logic_content;
        BoosterButton::BoosterButtonType type = BoosterButton::BoosterButtonType::Page;
        std::string value;
        int32_t limit_level = 0;
        std::vector<Limitation> limitationMask{Limitation::Moves, Limitation::Time};
        std::string icon;
    };
    struct StartBooster {
        std::string boosterItemId;
        int32_t limit_level = 0;
        std::optional<int32_t> unlockFrom;  // a level lock of its own (SUBoosterLocker)
        std::string icon;
    };

    static inline std::vector<Booster> boosters;
    static inline std::vector<StartBooster> startBoosters;

    static const Booster* Find(std::string_view itemId);
    static const StartBooster* FindStart(std::string_view itemId);

    // Replaces both lists from the file's text ({"boosters": [...], "startBoosters": [...]}).
    // A text that cannot be read, or a row that is incomplete, is refused with the reason and the
    // lists stay as they were.
    static bool Load(std::string_view jsonText, std::string* error = nullptr);
};

}  // namespace Kestrel
