#pragma once
// The tutorials the game ships (content/config/tutorials.json): for every in-level tutorial type
// its pages, and for every level-start popup tutorial its page.
//
//   {"tutorials": {"MATCH_BASIC": [{"text": "...", "key": "tutorial_match_basic_1", "waitforuserinter": true,
//                                   "slotpoint": [[4, 2], [4, 3], [2, 3], [3, 3]],
//                                   "tutorialHand": true, "bubble": "top"}, ...], ...},
//    "outer": {"SUBOOSTER_MOVE": [{"text": "...", "waitforuserinter": true,
//                                  "pointAt": "LevelSelectedPopup/Window/StartBoosters/StartBooster_move"}]}}
//
// A page that waits for the player ("waitforuserinter") ends when the player has swapped;
// otherwise it has a Next button. "slotpoint" lists cells (x to the right, y upward) to lift above
// the backdrop, the hand going from the first to the second; "pointAt" names an interface element
// (its panel, then the path of names below it) to ring and point at instead. "bubble" places the
// text: "top", "middle" or "bottom". With a "key" the page shows that phrase in the language in use
// ("text" is the English, for a game without the languages).
#include <string>
#include <string_view>
#include <vector>

#include "game/utils/int2.h"

namespace Kestrel {

class TutorialContent {
public:
    struct Page {
        std::string text;
        std::string key;
        bool waitforuserinter = false;
        std::vector<Utils::int2> slotpoint;
        bool tutorialHand = false;
        std::string bubble = "top";
        std::string pointAt;
    };
    struct Tutorial {
        std::string name;  // the TutorialType (or TutorialPageOuterType) member
        std::vector<Page> pages;
    };

    static inline std::vector<Tutorial> tutorials;
    static inline std::vector<Tutorial> outer;

    // Replaces both lists from the file's text. A text that is not such a table, a type name that
    // is not a member, or a malformed page is refused with the reason; the lists stay as they were.
    static bool Load(std::string_view text, std::string* error);
    static const Tutorial* Find(const std::vector<Tutorial>& list, std::string_view name);
};

}  // namespace Kestrel
