/*
 * Puts a spawned location to work and lets the map grow and shrink as it scrolls. Start registers
 * the location with LevelMap, runs the visibility check and, if the location survives it, fills
 * the locators with icons, treasure and level buttons. The check asks LevelMap for missing
 * neighbours or gives the location up. Level numbers come from LevelMap::locationLevelNumber,
 * indexed by `number`, which must therefore be set before Start runs.
 */
#include "game/map/map_location.h"

#include <cstdio>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/world.h"
#include "game/shell/localization_assistant.h"
#include "game/board/field_background.h"
#include "game/board/gate_way_stage.h"
#include "game/map/level_button.h"
#include "game/map/level_map.h"
#include "game/map/map_friend.h"
#include "game/profile/next_levels_date.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/rewards/bonus.h"
#include "game/profile/user_profile.h"
#include "game/shell/ui_assistant.h"
#include "game/social/social_assistant.h"

namespace Kestrel {

void MapLocation::Start() {
    LevelMap* map = LevelMap::main;
    if (!map) return;
    map->AddLocation(this);
    OnPositionChanged();
    // The check may have taken the location down already.
    if (!removed_) CreateButtons();
}

void MapLocation::OnDestroy() {
    if (LevelMap* map = LevelMap::main) map->RemoveLocation(this);
}

void MapLocation::OnPositionChanged() {
    LevelMap* map = LevelMap::main;
    if (!map || removed_) return;
    // Zero means that the connector is in view; other values tell on which side it is off screen.
    const int a = map->IsVisible(previousLocationConnector.get());
    const int b = map->IsVisible(nextLocationConnector.get());
    // With both ends off on the same side, nothing between them shows. Ends off on opposite sides
    // give different values, and the location stays because it spans the screen.
    if (a == b && a != 0) {
        map->RemoveLocation(this);
        // Makes later checks return early, and tells Start not to create buttons for a location
        // that is going away.
        removed_ = true;
        gameObject->world->Destroy(gameObject);
        return;
    }
    // Asked only while the link is empty; once a neighbour is linked, further scroll steps do not
    // ask for another.
    if (b == 0 && !nextLocation) map->ShowNextLocation(this);
    if (a == 0 && !previousLocation) map->ShowPreviuosLocation(this);
}

void MapLocation::CreateButtons() {
    LevelMap* map = LevelMap::main;
    if (!map || number < 0 || number >= static_cast<int>(map->locationLevelNumber.size())) return;
    // The number of levels before this location: with f = 20, the first locator is level 21.
    const int f = map->locationLevelNumber[static_cast<size_t>(number)];
    const ProfileAssistant* profile = ProfileAssistant::main;
    const int current = profile && profile->local_profile ? profile->local_profile->current_level : 1;
    // The cover stays until the player reaches the first level here. With f = 20 it shows at level
    // 20 and is gone at 21. Without a profile, level 1 is assumed.
    if (Engine::GameObject* cover = Clouds.get()) cover->SetActive(current - 1 < f);
    // The coming-soon sign says when the next levels come, when that was announced.
    if (Engine::Transform* sign = transform->Find("ComingSoon"))
        if (auto* text = sign->gameObject->GetComponent<Engine::TextMesh>()) {
            const Engine::DateTime when = NextLevelsDate::nextTimeLevels;
            char date[32];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", when.Year(), when.Month(), when.Day());
            text->text = when == Engine::DateTime::MinValue() ? LocalizationAssistant::Text("more_levels_soon")
                                                              : LocalizationAssistant::Format("new_levels_on", date);
        }
    std::vector<GateWayStage*> gateways;
    gameObject->GetComponentsInChildren(gateways, true);
    for (GateWayStage* gateway : gateways) gateway->locationLevelNumber = f;
    Engine::Transform* folder = locators_folder.get();
    if (!folder) return;
    for (int i = 0; i < folder->childCount(); ++i) {
        Engine::Transform* locator = folder->GetChild(i);
        const int level = f + i + 1;
        CreateUserIcon(locator, level);
        CreateTreasure(locator, level);
        // A locator without a LevelButton still gets its icons and treasure. The level is set
        // first so that Initialize can use it.
        if (LevelButton* button = locator->gameObject->GetComponent<LevelButton>()) {
            button->level = level;
            button->Initialize();
        }
    }
}

// `a` counts the icons placed, not the users looked at, so the icons stack in steps of 0.5 without
// gaps.
void MapLocation::CreateUserIcon(Engine::Transform* locator, int level) {
    const SocialAssistant* social = SocialAssistant::main;
    Engine::ContentAssistant* templates = Engine::ContentAssistant::main;
    if (!social || !templates || !locator) return;
    const std::string me = SocialAssistant::GetFbId();
    int a = 0;
    for (const auto& [id, user] : social->gameusers) {
        if (user.Level() != level) continue;
        Engine::GameObject* icon = templates->GetItem("MapMe");
        // Without the template no further icon could be made either, so the loop ends.
        if (!icon) return;
        icon->name = "icon_" + id;
        icon->transform->SetParent(locator, false);
        icon->transform->localPosition = {0, 0.5f * static_cast<float>(a), 0};
        icon->transform->localScale = {1, 1, 1};
        if (MapFriend* face = icon->GetComponent<MapFriend>()) {
            face->key = id;
            face->userinfo = user.fbUser;
            face->Show();
            // An icon takes two orders, one for the frame and one for the picture over it, hence
            // the steps of two: a friend at a = 1 gets 98 and 99.
            face->SetSortingLayer(id == me ? 100 : 100 - 2 * a);
        }
        if (id == me) LevelButton::objCurrentUser = icon;
        ++a;
    }
}

void MapLocation::CreateTreasure(Engine::Transform* locator, int level) {
    const ProfileAssistant* profile = ProfileAssistant::main;
    const ProjectParameters* params = ProjectParameters::main;
    Engine::ContentAssistant* templates = Engine::ContentAssistant::main;
    if (!locator || !profile || !profile->local_profile || !params || !templates) return;
    // A treasure already claimed stays off the map.
    const auto& claimed = profile->local_profile->mapReward;
    // An entry of zero counts as unclaimed, just like no entry.
    if (auto it = claimed.find(level); it != claimed.end() && it->second > 0) return;
    // The first entry for the level wins; the return below keeps it to one chest even if the list
    // names the level twice.
    for (const MapReward& entry : params->mapBonusRewards) {
        if (entry.level != level) continue;
        Bonus* chest = templates->GetItem<Bonus>("Reward");
        if (!chest) return;
        chest->gameObject->name = "tr_" + entry.itemid;
        chest->transform->SetParent(locator, false);
        chest->transform->localPosition = {0, 1, 0};
        chest->reward = entry;
        // Must follow the copy above, which brings the entry's own type with it.
        chest->reward.type = RewardType::Level;
        return;
    }
}

void MapLocation::ApplyBackground() {
    // Stored before the event is raised, so that listeners find the new background.
    FieldBackground::background = background;
    UIAssistant::onScreenResize.Invoke();
}

}  // namespace Kestrel
