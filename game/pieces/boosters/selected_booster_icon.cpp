/*
 * Chooses the sprite whenever the component is enabled: storeName turns the selected id into a
 * name, and the name's index in `names` picks the icon.
 */
#include "game/pieces/boosters/selected_booster_icon.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/pieces/boosters/booster_button.h"

namespace Kestrel {

void SelectedBoosterIcon::Awake() {
    image = GetComponent<Engine::Image>();
    if (!image) image = GetComponentInChildren<Engine::Image>(true);
}

void SelectedBoosterIcon::OnEnable() {
    if (storeName) Show(storeName(BoosterButton::boosterSelectedId));
}

void SelectedBoosterIcon::Show(std::string_view name) {
    Engine::Image* target = image.get();
    if (!target) return;
    // Stops at the shorter list: with three names and two icons the third name changes nothing.
    for (size_t i = 0; i < names.size() && i < icons.size(); ++i)
        if (names[i] == name) {
            target->sprite = icons[i];
            return;
        }
}

}  // namespace Kestrel
