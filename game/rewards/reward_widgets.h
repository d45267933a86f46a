#pragma once
// Building blocks of the reward screens whose repeated parts are made in code (an entry's icons,
// stars, bar and button), and the stamp that lands on what the player has completed.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date_time.h"
#include "engine/math.h"
#include "engine/ui/graphic.h"

namespace Kestrel::Engine {
class Button;
class GameObject;
class Transform;
}  // namespace Kestrel::Engine

namespace Kestrel {

class RewardWidgets {
public:
    // An interface child anchored at its parent's centre, at `position` (canvas units).
    static Engine::GameObject* Child(Engine::GameObject& parent, std::string name, Engine::Vector2 position,
                                     Engine::Vector2 size);
    static Engine::Image* AddImage(Engine::GameObject& go, std::string sprite, bool raycastTarget = false);
    static Engine::Text* AddText(Engine::GameObject& go, std::string text, int fontSize, Engine::Color color, bool bold,
                                 Engine::Text::Align alignment = Engine::Text::Align::MiddleCenter);
    // A button that squeezes a little when pressed and then calls `onClick`.
    static Engine::Button* AddButton(Engine::GameObject& go, std::function<void()> onClick);

    // A progress bar with its "{0}/{1}" text over it.
    struct ProgressBar {
        Engine::Image* fill = nullptr;
        Engine::Text* text = nullptr;
    };
    static ProgressBar AddProgressBar(Engine::GameObject& parent, Engine::Vector2 position, Engine::Vector2 size);
    // Fills the bar to current / target and writes min(current, target) and target.
    static void ShowProgress(Engine::Image* fill, Engine::Text* text, int current, int target);
    // A stamp, hidden until it lands.
    static Engine::GameObject* AddStamp(Engine::GameObject& parent, std::string sprite, Engine::Vector2 position,
                                        Engine::Vector2 size);

    // The inventory items a prize can be, each with its icon "Icon_" + id.
    static const std::vector<std::string>& ItemIds();
    // One icon child per item key, named by the key, each `size` large.
    static void AddItemIcons(Engine::GameObject& parent, Engine::Vector2 size);
    // Of the children of `parent`, shows only the one named `name`; false when none is.
    static bool ShowOnly(Engine::Transform* parent, std::string_view name);

    // Lands the stamp: from `fromScale` turned 135 degrees about the vertical axis to its rest
    // over 1 s, then the "Stamp" sound.
    static void PlayStamp(Engine::GameObject& stamp, float fromScale);

    // "1:05:09", "12:30" (hours only when there are some); nothing below zero.
    static std::string Clock(Engine::TimeSpan left);
};

}  // namespace Kestrel
