#pragma once
// The reward page that every single prize is presented on (a spin, a gift box, a map treasure,
// a tournament prize): its icon and count, and the claim. The prize on show is static, set by
// whoever opens the page.
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/object.h"
#include "game/profile/reward_types.h"

namespace Kestrel::Engine {
class GameObject;
class Text;
class RectTransform;
class Transform;
}  // namespace Kestrel::Engine

namespace Kestrel {

class BonusTab : public Engine::Component {
public:
    static inline MapReward currentReward;
    static inline BonusTab* shown = nullptr;  // the page on screen, for its claim button
    // Opens a level by number for a claimed map treasure (the level flow installs it); false
    // when it could not, and the map is shown instead.
    static inline std::function<bool(int level)> loadLevel;

    Engine::Ref<Engine::Text> count;         // "x " + count
    Engine::Ref<Engine::Transform> items;    // one child per item key
    Engine::Ref<Engine::GameObject> bntDouble;  // the doubled claim, where adverts are offered
    Engine::Ref<Engine::RectTransform> bntClaim;  // the single claim, moved aside while the doubled one shows

    static void SetReward(std::string id, int count, RewardType type, int level = 0);
    // Whether the prize set last is still to be paid.
    static bool Pending() { return !claimed_; }
    // Whether a doubled claim is offered for the prize on show: on phones, and never for a map
    // treasure.
    static bool DoubleOffered();
    // Offers the unclaimed treasure of `level` before that level starts; false when there is none.
    static bool OfferMapTreasure(int level);

    void OnEnable() override;
    void OnDisable() override;
    void Refresh();
    // Pays the prize once.
    void Claim() { ClaimReward(1); }
    // Pays the prize `multiplier` times (2 after a rewarded advert) and moves on: to the map, or
    // to the treasure's level when it was offered on the way to that level.
    void ClaimReward(int multiplier);
    // Pays the prize twice once a rewarded video has been watched to its end; otherwise nothing.
    void ClaimDouble();
    bool ClaimingDouble() const { return claimingDouble_ && !claimingDouble_.done(); }

    // {"type": "BonusTab", "count": "Count", "items": "Items", "bntDouble": "Double", "bntClaim": "Claim"}
    static bool Build(Engine::GameObject& element, const Engine::Json& params, std::string* error);

private:
    static inline bool claimed_ = true;
    Engine::RoutineHandle claimingDouble_;
    float claimShift_ = 0;  // how far the single claim moves aside: as far as the doubled one sits
    Engine::Routine ClaimDoubleRoutine();
};

}  // namespace Kestrel
