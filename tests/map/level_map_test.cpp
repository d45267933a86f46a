// The level map: which locations a stage shows, where it opens, how it scrolls, spawns and
// despawns, and what the buttons show for a profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "game/board/field_assistant.h"
#include "game/board/level.h"
#include "game/map/level_button.h"
#include "game/map/level_map.h"
#include "game/map/map_location.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/user_profile.h"
#include "game/shell/c_panel.h"
#include "game/shell/page_names.h"
#include "game/shell/ui_assistant.h"
#include "game/social/social_assistant.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

namespace {

// Page changes are dropped while a panel animates (the first page's curtain at the start).
void Settle(BoardFixture& fx) {
    fx.RunFrames(1);  // the page system shows its first page on its first frame
    // Waits at most 600 frames, so a panel that never settles cannot hang the run. The helper then
    // returns without a word, and the failure shows in the checks of the calling test.
    for (int i = 0; i < 600 && !CPanel::Settled(); ++i) fx.RunFrames(1);
}

// Each test gets a new fixture object, and with it a new BoardFixture. The accessors read the
// game's static instances on every call instead of keeping pointers, so they follow a map that was
// opened or rebuilt halfway through a test.
class MapTest : public ::testing::Test {
protected:
    BoardFixture f;
    LevelMap* map() { return LevelMap::main; }
    FieldAssistant& field() { return *FieldAssistant::main; }
    UserProfile& profile() { return *ProfileAssistant::main->local_profile; }
    const MapLayout& layout() { return *LevelMap::layout; }

    // The stage the registry would hold after a load: its number, its episodes and whether a
    // later stage exists.
    void Stage(int stage, int episodes, bool last) {
        // These three writes do not touch a map that is already showing. The new stage takes
        // effect when the caller goes on to Open(), InitLocations() or OnEnable().
        field().currentStage = stage;
        field().countLoadedEpisodes = episodes;
        field().lastStage = last;
    }
    // Opens the map page and lets the locations spawn around the first one.
    void Open() {
        // Must come before ShowPage: a page change asked for while the first curtain still moves
        // would be dropped, and there would be no map to test.
        Settle(f);
        UIAssistant::main->ShowPage(Pages::LevelList, true, true);
        f.RunFrames(20);
        ASSERT_TRUE(map());
    }
    Engine::Camera& camera() { return *map()->mapCamera; }
    std::vector<int> Spawned() {
        std::vector<int> out;
        // An index can be in the list with an empty pointer, so holding a key does not by itself
        // mean that the location is spawned.
        for (const auto& [index, location] : map()->locationsList)
            if (location) out.push_back(index);
        return out;
    }
    MapLocation* Location(int index) {
        // Looks up with find, since operator[] would add an entry for an index that was merely
        // asked about. A missing index and an empty entry both come back as null.
        auto it = map()->locationsList.find(index);
        return it == map()->locationsList.end() ? nullptr : it->second.get();
    }
    LevelButton* Button(int level) {
        // Searches the buttons of the spawned locations, so null also means that the level's
        // location is scrolled out of reach. The pointer dies with its location; a test that
        // scrolls in between keeps a Ref instead.
        for (const auto& [index, location] : map()->locationsList) {
            if (!location || !location->locators_folder) continue;
            for (Engine::Transform* locator : location->locators_folder->children())
                if (auto* b = locator->gameObject->GetComponent<LevelButton>(); b && b->level == level) return b;
        }
        return nullptr;
    }
    // Drags the map by `pixels` (positive: the pointer moves up, the map follows it).
    void Drag(float pixels, int steps = 10) {
        const float x = 360, y0 = 640;
        Engine::Input::QueueMouseButton(0, true, {x, y0});
        f.RunFrames(1);
        // One move per frame, in equal parts: Drag(3000, 4) goes from y 640 through 1390, 2140 and
        // 2890 to 3640. Counting from 1 puts the last move exactly where the button is released,
        // so the release adds no movement of its own.
        for (int i = 1; i <= steps; ++i) {
            Engine::Input::QueueMouseMove({x, y0 + pixels * static_cast<float>(i) / static_cast<float>(steps)});
            f.RunFrames(1);
        }
        Engine::Input::QueueMouseButton(0, false, {x, y0 + pixels});
        f.RunFrames(1);
    }
};

TEST_F(MapTest, EachStageShowsItsLocationsInOrder) {
    const std::vector<std::string>& base = layout().baseLocations;
    struct Case {
        int stage, episodes;
        bool last;
        std::vector<std::string> expected;
        std::vector<int> firstLevels;
    };
    // A stage spans three episodes of 15 levels, so stage 2 starts at level offset 2 * 3 * 15 = 90
    // and at base picture 6, wrapped by the number of pictures. The last case loads two episodes
    // and still starts at picture 6: the offset does not come from the loaded count. The first
    // location repeats the stage's first offset, and the champion and coming-soon locations both
    // hold 120 because neither adds levels.
    const std::vector<Case> cases = {
        {0, 3, false, {layout().startLocation, base[0], base[1], base[2], layout().nextLocation}, {0, 0, 15, 30, 45}},
        {2, 3, false, {layout().prevLocation, base[6 % base.size()], base[7 % base.size()], base[8 % base.size()], layout().nextLocation},
         {90, 90, 105, 120, 135}},
        {2, 2, true,
         {layout().prevLocation, base[6 % base.size()], base[7 % base.size()], layout().championLocation, layout().comingsoonLocation},
         {90, 90, 105, 120, 120}},
    };
    Open();
    for (const Case& c : cases) {
        Stage(c.stage, c.episodes, c.last);
        // Called on the same open map for each case, so both lists have to be replaced and not
        // appended to.
        map()->InitLocations();
        EXPECT_EQ(map()->locations, c.expected) << "stage " << c.stage;
        EXPECT_EQ(map()->locationLevelNumber, c.firstLevels) << "stage " << c.stage;
    }
}

TEST(MapOpening, WhereThePlayerIsOrWhereTheyArrive) {
    struct Case {
        const char* what;
        int stage, currentLevel, prevStage;
        int expectedFirst;  // the location spawned first, centred
    };
    // Stage 1: previous-stage location, episodes 4-6 (levels 46-90), next-stage location.
    const Case cases[] = {
        {"on its level", 1, 62, -1, 2},
        {"beyond the stage, back from a later one", 1, 120, 2, 3},
        {"arriving from an earlier stage", 1, 20, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fixture for each case, so that locations spawned by the case before cannot satisfy the
        // check on the expected one.
        BoardFixture fx;
        Settle(fx);
        UIAssistant::main->ShowPage(Pages::LevelList, true, true);
        fx.RunFrames(1);
        ASSERT_TRUE(LevelMap::main);
        // The page is opened first because prevStage belongs to the live map. Refresh() then
        // places the camera again from the values set here.
        FieldAssistant::main->currentStage = c.stage;
        FieldAssistant::main->countLoadedEpisodes = 3;
        FieldAssistant::main->lastStage = false;
        ProfileAssistant::main->local_profile->current_level = c.currentLevel;
        LevelMap::main->prevStage = c.prevStage;
        LevelMap::main->Refresh();
        // The first one spawned is the one the camera was placed on.
        ASSERT_TRUE(LevelMap::main->locationsList.count(c.expectedFirst));
        MapLocation* first = LevelMap::main->locationsList[c.expectedFirst].get();
        ASSERT_TRUE(first);
        // The camera's centre has to lie between the two connectors that join this location to its
        // neighbours.
        const float y = LevelMap::main->mapCamera->transform->position().y;
        EXPECT_GE(y, first->previousLocationConnector->position().y);
        EXPECT_LE(y, first->nextLocationConnector->position().y);
        // Refresh() records the stage it has just shown, which the next opening compares with.
        EXPECT_EQ(LevelMap::main->prevStage, c.stage);
    }
}

TEST_F(MapTest, ScrollingPastTheBottomStopsAtTheEdgeAndEndsTheInertia) {
    Stage(0, 3, false);
    profile().current_level = 1;
    Open();
    ASSERT_TRUE(Location(0)) << "the start location lies under level 1";
    // A long fling down the map: the pointer moves up fast.
    Drag(3000, 4);
    f.RunFrames(30);
    // The camera's position is its centre and orthographicSize half the height of its view, so the
    // difference compared below is the lower edge of the screen. It may pass the start location's
    // connector by vCorrectionCamera and no further.
    const float bottom = Location(0)->previousLocationConnector->position().y - map()->vCorrectionCamera;
    EXPECT_FLOAT_EQ(camera().transform->position().y - camera().orthographicSize, bottom);
    EXPECT_FALSE(map()->bTranslating);
}

TEST_F(MapTest, ALocationScrolledAwayGoesAndComesBackWithNewButtons) {
    Stage(0, 3, false);
    profile().current_level = 1;
    Open();
    LevelButton* before = Button(2);
    ASSERT_TRUE(before);
    // A Ref turns false once its object is destroyed, whereas the raw pointer could not be tested
    // after the scrolling below.
    const Engine::Ref<LevelButton> old = before;
    // Up the map until the first episode is far below the screen.
    for (int i = 0; i < 12; ++i) Drag(-900);
    f.RunFrames(2);
    EXPECT_FALSE(old) << "the first episode's location was destroyed";
    EXPECT_FALSE(Location(1));
    for (int i = 0; i < 12; ++i) Drag(900);
    f.RunFrames(30);
    LevelButton* again = Button(2);
    ASSERT_TRUE(again) << "it came back";
    EXPECT_EQ(again->level, 2);
    // Level 2 is locked because the profile is still on level 1, so the new button has been set up
    // from the profile again.
    EXPECT_TRUE(again->isLocked->activeSelf()) << "and its buttons were made again";
}

TEST_F(MapTest, ButtonsShowTheProfile) {
    Stage(0, 3, false);
    profile().current_level = 5;
    auto level = std::make_shared<LevelProfile>();
    level->level = 2;
    level->firstStarScore = 100;
    level->secondStarScore = 200;
    level->thirdStarScore = 300;
    level->difficult = Difficults::Hard;
    // The registry is static and outlives the fixture, so the test takes its entry out again at
    // the end.
    Level::all[2] = level;
    // 250 reaches the thresholds 100 and 200 but not 300, hence two lit stars and one dark one
    // below.
    profile().SetScore(2, 250);
    SocialAssistant::main->StartCoroutine(SocialAssistant::main->PreProcessUsers());
    Open();
    // Long enough for the current level's unlock animation to finish and hand over to the one
    // checked below.
    f.RunSeconds(1.5f);

    LevelButton* won = Button(2);
    ASSERT_TRUE(won);
    EXPECT_EQ(won->level_number->text, "2");
    EXPECT_TRUE(won->isHard->activeSelf());
    EXPECT_FALSE(won->isLocked->activeSelf());
    std::vector<std::string> stars;
    for (Engine::Transform* star : won->stars->children()) stars.push_back(star->gameObject->GetComponent<Engine::SpriteRenderer>()->sprite);
    EXPECT_EQ(stars, (std::vector<std::string>{LevelButton::art.starOn, LevelButton::art.starOn, LevelButton::art.starOff}));

    // The profile stands at level 5, so level 6 is the first locked one. Both are in the first
    // episode and therefore spawned together.
    LevelButton* locked = Button(6);
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->IsLocked());
    EXPECT_TRUE(locked->isLocked->activeSelf());
    EXPECT_EQ(locked->animation->skeletonName, LevelButton::art.locked);

    LevelButton* current = Button(5);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->animation->skeletonName, LevelButton::art.current);
    auto track = current->animation->GetCurrent(0);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->animation, "CurrentLevel") << "after its unlock animation";
    EXPECT_FALSE(current->isLocked->activeSelf());
    ASSERT_TRUE(LevelButton::objCurrentUser);
    EXPECT_EQ(LevelButton::objCurrentUser->name, "icon_" + SocialAssistant::GetFbId());
    EXPECT_EQ(LevelButton::objCurrentUser->transform->parent(), current->transform) << "the player's icon is on their level";
    Level::all.erase(2);
}

TEST_F(MapTest, ShownAgainOnTheSameStageTheMapKeepsItsLocations) {
    Stage(0, 3, false);
    Open();
    const std::vector<int> spawned = Spawned();
    ASSERT_FALSE(spawned.empty());
    const Engine::Ref<MapLocation> kept = Location(spawned.front());
    // Called directly, as if the page were shown again, with the stage unchanged since Open().
    map()->OnEnable();
    EXPECT_TRUE(kept) << "same stage: nothing rebuilt";
    EXPECT_EQ(Spawned(), spawned);
    Stage(1, 3, false);
    map()->OnEnable();
    // The old locations are checked a frame later, once their destruction has gone through.
    f.RunFrames(1);
    EXPECT_FALSE(kept) << "another stage: rebuilt";
}

TEST_F(MapTest, APressOnAnUnlockedButtonOpensItsLevel) {
    Stage(0, 3, false);
    profile().current_level = 3;
    auto level = std::make_shared<LevelProfile>();
    level->level = 2;
    Level::all[2] = level;
    Open();
    f.RunSeconds(1);
    LevelButton* button = Button(2);
    ASSERT_TRUE(button);
    // The button's place on the screen is taken from the camera, so the press hits it wherever the
    // map opened. Press and release share one point, which makes it a click and not a drag.
    const Engine::Vector3 at = camera().WorldToScreenPoint(button->transform->position());
    Engine::Input::QueueMouseButton(0, true, {at.x, at.y});
    f.RunFrames(1);
    Engine::Input::QueueMouseButton(0, false, {at.x, at.y});
    f.RunFrames(2);
    // Compares the pointers: the level opened is the very object registered above, not an equal
    // copy.
    EXPECT_EQ(LevelProfile::main, level);
    EXPECT_EQ(UIAssistant::main->CurrentPage, Pages::LevelSelectedPopup);
    Level::all.erase(2);
}

}  // namespace

namespace {
TEST_F(MapTest, TheWheelAndThePlusAndMinusKeysZoomWithinTheirLimits) {
    Stage(0, 3, false);
    Open();
    // The map opens zoomed out as far as it goes. A larger orthographicSize shows more of the map,
    // so zooming in makes it smaller.
    const float widest = camera().orthographicSize;
    EXPECT_FLOAT_EQ(widest, map()->camSizeMax);
    Engine::Input::QueueScroll({0, 1});
    f.RunFrames(1);
    EXPECT_LT(camera().orthographicSize, widest) << "the wheel away from the player zooms in";
    // Far more scrolling than the range needs, so the size must stop exactly at camSizeMin.
    for (int i = 0; i < 40; ++i) {
        Engine::Input::QueueScroll({0, 3});
        f.RunFrames(1);
    }
    EXPECT_FLOAT_EQ(camera().orthographicSize, map()->camSizeMin);
    Engine::Input::QueueKey(Engine::KeyCode::Minus, true);
    // The key counts as held from its down event to its up event, so the zoom goes on through
    // these frames and has to stop at the upper limit.
    f.RunFrames(300);
    Engine::Input::QueueKey(Engine::KeyCode::Minus, false);
    f.RunFrames(1);
    EXPECT_FLOAT_EQ(camera().orthographicSize, widest) << "held, minus zooms all the way out";
}
}  // namespace
