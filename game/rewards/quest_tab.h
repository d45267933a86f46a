#pragma once
// The daily quest page: today's three quests, the reward and its claim button (the close button
// once it is claimed). New quests are drawn when the page finds the day over, also while shown.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace Kestrel::Engine {
class GameObject;
class Text;
class Transform;
}  // namespace Kestrel::Engine

namespace Kestrel {

class QuestTab : public Engine::Component {
public:
    static inline QuestTab* shown = nullptr;  // the page on screen, for its buttons

    Engine::Ref<Engine::GameObject> bntClaim;
    Engine::Ref<Engine::GameObject> bntClose;
    std::vector<std::string> bntSprite = {"UIButtonGreen", "UIButtonGrey"};  // all complete, not yet
    Engine::Ref<Engine::Transform> questFolder;  // one Quests entry per child
    Engine::Ref<Engine::Text> price;

    void OnEnable() override;
    void OnDisable() override;
    void Refresh();
    // Pays the reward when every quest is complete; otherwise goes back to the previous page.
    void PressClaim();

    // {"type": "QuestTab", "questFolder": "Quests", "bntClaim": "Claim", "bntClose": "Close",
    //  "price": "Price/Text", "bntSprite": ["UIButtonGreen", "UIButtonGrey"]}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    Engine::Routine WatchMidnight();
};

}  // namespace Kestrel
