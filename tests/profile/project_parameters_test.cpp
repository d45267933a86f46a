/*
 * Checks that ProjectParameters starts from built-in defaults and lays JSON settings over them,
 * taken either from a text given to Apply or from the game's content through LoadFromContent.
 */
#include <gtest/gtest.h>

#include "engine/world.h"
#include "game/profile/project_parameters.h"

using namespace Kestrel;

TEST(ProjectParametersTest, DefaultsThenSettingsFromText) {
    Engine::World world;
    auto* p = world.CreateGameObject("ProjectParameters")->AddComponent<ProjectParameters>();
    EXPECT_EQ(ProjectParameters::main, p);
    EXPECT_FLOAT_EQ(p->slot_offset, 0.7f);
    EXPECT_EQ(p->bombs_max, 50);
    EXPECT_EQ(p->tournament_timeleft, 60);
    EXPECT_TRUE(p->dailyRewards.empty());

    // Apply succeeds although lifes_limit has the wrong type and nonsense is unknown: a bad member
    // costs only itself. A top level that is not an object, as in the last check, makes it return
    // false.
    ASSERT_TRUE(p->Apply(R"({"bombs_max": 30, "swap_duration": 0.25, "lifes_limit": "six", "nonsense": 1,
        "weekRewards": [{"bundle": [{"id": "coins", "count": 5}]}],
        "mapBonusRewards": [{"level": 3, "itemid": "spoon", "count": 2, "type": "Tournament"}]})"));
    EXPECT_EQ(p->bombs_max, 30);
    EXPECT_FLOAT_EQ(p->swap_duration, 0.25f);
    EXPECT_EQ(p->lifes_limit, 5);  // wrong type: skipped, default kept
    ASSERT_EQ(p->weekRewards.size(), 1u);
    EXPECT_EQ(p->weekRewards[0].bundle[0].id, "coins");
    ASSERT_EQ(p->mapBonusRewards.size(), 1u);
    EXPECT_EQ(p->mapBonusRewards[0].type, RewardType::Tournament);
    EXPECT_FALSE(p->Apply("[1,2]"));
}

TEST(ProjectParametersTest, ShippedSettingsLoad) {
    Engine::World world;
    auto* p = world.CreateGameObject("ProjectParameters")->AddComponent<ProjectParameters>();
    ASSERT_TRUE(p->LoadFromContent());
    EXPECT_EQ(p->dailyRewards.size(), 8u);  // one per wheel slot
    EXPECT_EQ(p->weekRewards.size(), 7u);   // one per day
}
