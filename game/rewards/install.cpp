/*
 * Connects the reward code to the rest of the game through registrations and callbacks.
 * InstallRewards creates the two progress services, gives them their tables and binds them to the
 * profile, then registers the page behaviours, the button actions and the chest template. It also
 * sets the hooks through which play, attendance and the level flow reach the rewards. Most
 * callbacks look up the live service or page when they run, and do nothing when there is none.
 */
#include "game/rewards/install.h"

#include <cstdlib>
#include <string>

#include "engine/content_assistant.h"
#include "engine/scene_context.h"
#include "game/board/level.h"
#include "game/profile/achievement_events.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile_utils.h"
#include "game/rewards/achievement_badge.h"
#include "game/rewards/achievements.h"
#include "game/rewards/achievements_assistant.h"
#include "game/rewards/achievements_tab.h"
#include "game/rewards/bonus.h"
#include "game/rewards/bonus_tab.h"
#include "game/rewards/gift_box_reveal.h"
#include "game/rewards/hourly_bonus.h"
#include "game/rewards/quest_icon.h"
#include "game/rewards/quest_tab.h"
#include "game/rewards/quests.h"
#include "game/rewards/quests_assistant.h"
#include "game/rewards/reward_life.h"
#include "game/rewards/spin_wheel.h"
#include "game/rewards/week_bonus.h"
#include "game/rewards/week_bonus_tab.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_table.h"
#include "game/shell/ui_elements.h"

namespace Kestrel {
namespace {
// Each name pairs a behaviour's "type" in the page data with its Build function, so renaming one
// here means changing the page data as well.
void RegisterBehaviours() {
    PageTable::RegisterBehaviour("Achievements", Achievements::Build);
    PageTable::RegisterBehaviour("AchievementsTab", AchievementsTab::Build);
    PageTable::RegisterBehaviour("AchievementBadge", AchievementBadge::Build);
    PageTable::RegisterBehaviour("Quests", Quests::Build);
    PageTable::RegisterBehaviour("QuestTab", QuestTab::Build);
    PageTable::RegisterBehaviour("QuestIcon", QuestIcon::Build);
    PageTable::RegisterBehaviour("BonusTab", BonusTab::Build);
    PageTable::RegisterBehaviour("GiftBoxReveal", GiftBoxReveal::Build);
    PageTable::RegisterBehaviour("SpinWheel", SpinWheel::Build);
    PageTable::RegisterBehaviour("HourlyBonus", HourlyBonus::Build);
    PageTable::RegisterBehaviour("WeekBonusTab", WeekBonusTab::Build);
    PageTable::RegisterBehaviour("WeekBonus", WeekBonus::Build);
    PageTable::RegisterBehaviour("RewardLife", RewardLife::Build);
}

// The buttons act on the page on screen, and only once it has settled: a page change asked for
// while a panel still animates would be dropped and leave the player on a paid-out page.
void RegisterActions() {
    using UIElements::RegisterAction;
    // The argument is the group number as text; atoi turns text that does not start with a number
    // into 0.
    RegisterAction("AchievementsGroup", [](const std::string& index) {
        if (AchievementsTab* tab = AchievementsTab::shown) tab->ShowGroup(std::atoi(index.c_str()));
    });
    // The claim actions go through the static shown pointer, which is null while no such page is
    // on screen, so a late press is ignored.
    RegisterAction("QuestClaim", [](const std::string&) {
        if (QuestTab* tab = QuestTab::shown; tab && CPanel::Settled()) tab->PressClaim();
    });
    RegisterAction("BonusClaim", [](const std::string&) {
        if (BonusTab* tab = BonusTab::shown; tab && CPanel::Settled()) tab->Claim();
    });
    // Repeated presses are harmless here: ClaimDouble ignores them while its video routine is
    // still running or once the prize has been claimed.
    RegisterAction("BonusClaimDouble", [](const std::string&) {
        if (BonusTab* tab = BonusTab::shown; tab && CPanel::Settled()) tab->ClaimDouble();
    });
    RegisterAction("GetLifeViaAds", [](const std::string&) {
        if (RewardLife* life = RewardLife::shown) life->GetLifeViaAds();
    });
    RegisterAction("SpinStop", [](const std::string&) {
        if (SpinWheel* wheel = SpinWheel::shown) wheel->PressStop();
    });
    // Needs no page pointer, as OpenHourlyBonus is static; it checks for itself that the waiting
    // time has passed.
    RegisterAction("OpenHourlyBonus", [](const std::string&) {
        if (CPanel::Settled()) HourlyBonus::OpenHourlyBonus();
    });
    RegisterAction("WeekClaim", [](const std::string&) {
        if (WeekBonusTab* tab = WeekBonusTab::shown; tab && CPanel::Settled()) tab->Claim();
    });
}

// Serves both the first binding and each later profile replacement. It reads the services through
// main at the time of the call, so it holds no pointer of its own.
void InitializeProgress() {
    if (AchievementsAssistant* a = AchievementsAssistant::main) a->Initialize();
    if (QuestsAssistant* q = QuestsAssistant::main) q->Initialize();
}
}  // namespace

void InstallRewards(Engine::SceneContext& scene) {
    AchievementsAssistant* achievements = scene.AddController<AchievementsAssistant>("AchievementsAssistant");
    QuestsAssistant* quests = scene.AddController<QuestsAssistant>("QuestsAssistant");
    // The loader callbacks hold plain pointers to the controllers added above, so those must stay
    // alive for as long as a table can still be loaded.
    scene.LoadTable("config/achievements.json", true, [achievements](const std::string& text, std::string* error) {
        return achievements->LoadTable(text, error);
    });
    scene.LoadTable("config/quests.json", true,
                    [quests](const std::string& text, std::string* error) { return quests->LoadTable(text, error); });

    // The profile exists already; a new one (cleared, or from the cloud) is bound again.
    InitializeProgress();
    // Without this hook the services would not be initialized again when another profile takes the
    // place of the one bound at startup.
    ProfileAssistant::onProfileReplaced = InitializeProgress;
    // Play reports its events through this callback, so it needs no direct tie to the achievements
    // service. Events that arrive while there is no service are dropped.
    AchievementEvents::Install([](std::string_view type, int count, bool bForce) {
        if (AchievementsAssistant* a = AchievementsAssistant::main) a->RegisterEvent(type, count, bForce);
    });
    UserProfileUtils::onAttendance = [] {
        if (AchievementsAssistant* a = AchievementsAssistant::main) a->RegisterEvent(AchievementType::quest_attendance);
    };

    RegisterBehaviours();
    RegisterActions();
    // The map creates its chests by this name, so it has to match the one used there.
    scene.content.Register("Reward", Bonus::MakeTemplate);
    // A treasure waiting on the next level is offered first; claiming it opens that level.
    SessionAssistant::nextEvents.rewardBox = [](int32_t level) { return BonusTab::OfferMapTreasure(level); };
    // The result matters: when it is false, ClaimReward shows the map instead of leaving the
    // player on a prize already paid.
    BonusTab::loadLevel = [](int level) { return Level::LoadLevel(level, true); };
}

}  // namespace Kestrel
