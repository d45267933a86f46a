/*
 * Decides which offers of more moves a page shows and fills in the coin price. The result is
 * worked out anew from the session, the settings, the store and the adverts when the object is
 * enabled or the availability of a video changes; nothing is polled in between.
 */
#include "game/shop/extra_moves.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "game/shell/localization_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/session/session_assistant.h"
#include "game/shell/behaviour_params.h"
#include "game/shop/ads_assistant_s.h"
#include "game/shop/store_assistant.h"

namespace Kestrel {

void ExtraMoves::Awake() {
    Engine::Ref<ExtraMoves> self(this);
    // The listener stays from Awake to OnDestroy. A hidden offer skips the change, since OnEnable
    // refreshes it when it is shown again.
    availabilityToken_ = AdsAssistantS::onVideoAvailabilityChanged.AddListener([self](bool) {
        if (self && self->gameObject->activeInHierarchy()) self->Refresh();
    });
}

void ExtraMoves::OnDestroy() { AdsAssistantS::onVideoAvailabilityChanged.RemoveListener(availabilityToken_); }

void ExtraMoves::OnEnable() { Refresh(); }

void ExtraMoves::Refresh() {
    const SessionAssistant* session = SessionAssistant::main;
    const ProjectParameters* params = ProjectParameters::main;
    const bool playing = session && session->isPlaying;
    const bool video = playing && params && params->on_move_video > 0 && !session->extraVideoDone && AdsAssistantS::main &&
                       AdsAssistantS::main->RewardedVideoAvailability();
    const bool coins = playing && params && params->on_move_extra > 0 && StoreAssistant::main;
    if (Engine::GameObject* go = videoButton.get()) go->SetActive(video);
    if (Engine::GameObject* go = coinsButton.get()) go->SetActive(coins);
    // From here on the session and the store are known to exist, as coins is false without them.
    if (!coins) return;
    const int32_t base = StoreAssistant::main->extraMovesBaseSeed;
    // With a base of 25 the price is 25 for a count of 0 or 1, 50 for 2 and 75 for 3. The 64-bit
    // product cannot overflow.
    if (Engine::Text* t = price.get()) t->text = std::to_string(int64_t(base) * std::max(session->extraMoveCount, 1));
    // One move for each 5 coins of the base, rounded down: 25 gives 5. The number of moves does
    // not rise with the price.
    if (Engine::Text* t = moves.get()) t->text = LocalizationAssistant::Format("extra_moves", base / 5);
}

bool ExtraMoves::Build(Engine::GameObject& element, const Engine::Json& params, std::string* error) {
    BehaviourParams p(element, params, error);
    auto* offer = element.AddComponent<ExtraMoves>();
    Engine::GameObject *video = nullptr, *coins = nullptr;
    Engine::Text *price = nullptr, *moves = nullptr;
    if (!p.Child("video", video) || !p.Child("coins", coins) || !p.ChildComponent("price", price) || !p.ChildComponent("moves", moves))
        return false;
    offer->videoButton = video;
    offer->coinsButton = coins;
    offer->price = price;
    offer->moves = moves;
    return true;
}

}  // namespace Kestrel
