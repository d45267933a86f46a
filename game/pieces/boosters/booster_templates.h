#pragma once
// The boosters in the scene: their table and their characters' clips (config/boosters.json), the
// templates of the booster logic objects and of the start boosters, and the page behaviours that
// put booster buttons, the bomb meter and the booster pages' buttons on screen:
//
//   "BoosterList"        {"items": ["spoon", ...], "size": 120, "spacing": 20}
//                        a row of booster buttons "Booster_<item>" (all of the table without
//                        "items"), showing those meant for the level's limit
//   "BoosterButton"      {"item": "spoon"}          one booster button
//   "StartBoosterList"   {"items": [...], "size": 110, "spacing": 16}
//                        the level-start popup's row "StartBooster_<item>", with the shared
//                        "BoosterTitle" and "BoosterDesc" above it
//   "SUBoosterButton"    {"item": "bombs"}          one start booster button
//   "BombsFill"          {"animationName": "wing_jump"}   the bomb meter ("Back", "Fill", "Wing")
//   "BoosterUse"         the booster page's confirm button
//   "BoosterPageClose"   {"previous": false}        back to the board (or to the page before)
//   "SelectedBoosterIcon" {"icons": [...], "names": [...]}
#include <string>

namespace Kestrel {

namespace Engine {
class ContentAssistant;
}

// Reads config/boosters.json (a file that is missing or unreadable is logged and added to
// `errors`, and the buttons are built from what the table held) and registers the rest. Call
// before the page files are loaded: they name the behaviours.
void RegisterBoosterTemplates(Engine::ContentAssistant& content, float slotOffset, std::string& errors);

}  // namespace Kestrel
