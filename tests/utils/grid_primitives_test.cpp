/*
 * Pins the exact results of the small grid and utility helpers: coordinates, sides, enum parsing,
 * unordered pairs, random picks, easing, calendar times and the coroutine wait. The tests lean on
 * nothing left behind by one another; the one that draws random numbers seeds the generator first.
 * Calls are compared with literal values, so a changed order, sign or rounding shows at once. The
 * wait test differs: it needs a World, whose ticks carry the coroutine forward frame by frame.
 */
#include <gtest/gtest.h>

#include <map>
#include <unordered_map>
#include <vector>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/utils/pair.h"
#include "game/utils/utils.h"

using namespace Kestrel::Utils;
namespace E = Kestrel::Engine;

namespace {
// A flag set to exercise comma lists, shaped like the level goal flags.
enum class Goals : int32_t { None = 0, Score = 1, Jelly = 2, Block = 4 };
}  // namespace
// Written at global scope because Goals lives outside Kestrel::Utils, and placed ahead of the
// tests because a specialisation must be declared before the first use that would instantiate the
// template.
template <>
struct Kestrel::Utils::EnumTraits<Goals> {
    static constexpr std::pair<std::string_view, Goals> members[] = {
        {"None", Goals::None}, {"Score", Goals::Score}, {"Jelly", Goals::Jelly}, {"Block", Goals::Block}};
};

// Null is a pair of INT32_MIN, so (0, 0) stays an ordinary cell and can't be mistaken for "no
// cell".
TEST(Int2, NullAndValueEquality) {
    EXPECT_EQ(int2::Null, int2(INT32_MIN, INT32_MIN));
    EXPECT_NE(int2::Null, int2(0, 0));
    EXPECT_EQ(int2(3, -1).ToString(), "(3, -1)");
    EXPECT_EQ(int2(1, 2) + int2(2, 1), int2(3, 3));
    EXPECT_EQ(int2(1, 2) - int2(2, 1), int2(-1, 1));
    EXPECT_EQ(int2(1, -2) * 3, int2(3, -6));
    EXPECT_EQ(2 * int2(1, -2), int2(2, -4));
    EXPECT_EQ(int2(4, 4) + Side::BottomLeft, int2(3, 3));
    // The bounds are inclusive: a coordinate equal to a bound still counts as a hit.
    EXPECT_TRUE(int2(2, 3).IsItHit(2, 3, 2, 3));
    EXPECT_FALSE(int2(2, 3).IsItHit(0, 0, 2, 2));
}

// Equal hashes put both keys in the same bucket, so the map can tell them apart through operator==
// alone. An equality that relied on the hash would merge the entries and fail the size check.
TEST(Int2, AntiDiagonalCoordinatesShareAHashButStayDistinct) {
    std::hash<int2> h;
    EXPECT_EQ(h(int2(1, 2)), h(int2(2, 1)));
    std::unordered_map<int2, int> m{{int2(1, 2), 1}, {int2(2, 1), 2}};
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(m.at(int2(1, 2)), 1);
    EXPECT_EQ(m.at(int2(2, 1)), 2);
}

TEST(Sides, FullArithmeticTable) {
    struct Row {
        Side s;
        int2 offset;
        Side mirror, horizontal, vertical;
        float angle;
    };
    // The y axis points up and angles run counter-clockwise from Right. A diagonal splits into its
    // two straight parts, while a straight side gives Null for the axis it doesn't use. Null and
    // Right share angle 0, so an angle can't be turned back into a side without checking for Null.
    const Row rows[] = {
        {Side::Null, {0, 0}, Side::Null, Side::Null, Side::Null, 0},
        {Side::Top, {0, 1}, Side::Bottom, Side::Null, Side::Top, 90},
        {Side::Bottom, {0, -1}, Side::Top, Side::Null, Side::Bottom, 270},
        {Side::Right, {1, 0}, Side::Left, Side::Right, Side::Null, 0},
        {Side::Left, {-1, 0}, Side::Right, Side::Left, Side::Null, 180},
        {Side::TopRight, {1, 1}, Side::BottomLeft, Side::Right, Side::Top, 45},
        {Side::TopLeft, {-1, 1}, Side::BottomRight, Side::Left, Side::Top, 135},
        {Side::BottomRight, {1, -1}, Side::TopLeft, Side::Right, Side::Bottom, 315},
        {Side::BottomLeft, {-1, -1}, Side::TopRight, Side::Left, Side::Bottom, 225},
    };
    for (const Row& r : rows) {
        // Names the side in a failure message, since the loop runs the same checks for every row.
        SCOPED_TRACE(EnumCommon::ToString(r.s));
        EXPECT_EQ(Utils::SideOffset(r.s), r.offset);
        EXPECT_EQ(Utils::SideOffsetX(r.s), r.offset.x);
        EXPECT_EQ(Utils::SideOffsetY(r.s), r.offset.y);
        EXPECT_EQ(Utils::MirrorSide(r.s), r.mirror);
        EXPECT_EQ(Utils::SideHorizontal(r.s), r.horizontal);
        EXPECT_EQ(Utils::SideVertical(r.s), r.vertical);
        EXPECT_EQ(Utils::SideToAngle(r.s), r.angle);
    }
}

// Array equality compares position by position, so this fixes the order and not just the contents:
// allSides goes clockwise from Top, while straightSides lists opposite sides in pairs.
TEST(Sides, FixedListOrders) {
    EXPECT_EQ(Utils::allSides, (std::array<Side, 8>{Side::Top, Side::TopRight, Side::Right, Side::BottomRight,
                                                     Side::Bottom, Side::BottomLeft, Side::Left, Side::TopLeft}));
    EXPECT_EQ(Utils::straightSides, (std::array<Side, 4>{Side::Top, Side::Bottom, Side::Right, Side::Left}));
    EXPECT_EQ(Utils::slantedSides, (std::array<Side, 4>{Side::TopLeft, Side::TopRight, Side::BottomRight, Side::BottomLeft}));
}

// A step is 45 degrees and positive steps go clockwise. Null turns as if it were Top, so two steps
// give Right, and eight steps either way come back to the start.
TEST(Sides, RotateSide) {
    EXPECT_EQ(Utils::RotateSide(Side::Top, -1), Side::TopLeft);
    EXPECT_EQ(Utils::RotateSide(Side::TopLeft, 1), Side::Top);
    EXPECT_EQ(Utils::RotateSide(Side::Null, 2), Side::Right);
    // The neighbours sliding looks at under downward gravity.
    EXPECT_EQ(Utils::RotateSide(Side::Bottom, 1), Side::BottomLeft);
    EXPECT_EQ(Utils::RotateSide(Side::Bottom, 2), Side::Left);
    EXPECT_EQ(Utils::RotateSide(Side::Bottom, -1), Side::BottomRight);
    EXPECT_EQ(Utils::RotateSide(Side::Bottom, -2), Side::Right);
    EXPECT_EQ(Utils::RotateSide(Side::Left, 8), Side::Left);
    EXPECT_EQ(Utils::RotateSide(Side::Left, -8), Side::Left);
}

TEST(EnumParse, NamesNumbersAndFlagLists) {
    Side s = Side::Top;
    EXPECT_TRUE(EnumCommon::TryParse("bottom", s));
    EXPECT_EQ(s, Side::Bottom);
    EXPECT_TRUE(EnumCommon::TryParse(" TopLeft ", s));
    EXPECT_EQ(s, Side::TopLeft);
    EXPECT_TRUE(EnumCommon::TryParse("3", s));
    EXPECT_EQ(s, Side::Right);
    // A failed parse still writes to its output: s held Right and is now Null, so a caller can't
    // count on keeping the earlier value.
    EXPECT_FALSE(EnumCommon::TryParse("sideways", s));
    EXPECT_EQ(s, Side::Null);
    // The middle argument turns off case folding, so "bottom" no longer matches "Bottom".
    EXPECT_FALSE(EnumCommon::TryParse("bottom", false, s));
    EXPECT_EQ(s, Side::Null);

    Goals g = Goals::None;
    // List entries are combined as bits, and names and numbers may be mixed: Score 1 with Block 4
    // gives 5, and Score 1 with the number 2 gives 3.
    EXPECT_TRUE(EnumCommon::TryParse("Score, Block", g));
    EXPECT_EQ(static_cast<int>(g), 5);
    EXPECT_TRUE(EnumCommon::TryParse("score,2", g));
    EXPECT_EQ(static_cast<int>(g), 3);
    for (const char* bad : {"", "  ", "Score,", ",Score", "Score,,Block", "12x", "Score Block"}) {
        // Starting from a non-zero value lets the check below prove that the failed parse itself
        // wrote the 0.
        g = Goals::Block;
        EXPECT_FALSE(EnumCommon::TryParse(bad, g)) << bad;
        EXPECT_EQ(static_cast<int>(g), 0) << bad;
    }
}

TEST(PairTest, UnorderedEqualityAndHash) {
    Pair ab("a", "b"), ba("b", "a");
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(std::hash<Pair>{}(ab), std::hash<Pair>{}(ba));
    // Catches an equality that merely asks whether each member of the left pair occurs somewhere
    // in the right one, which would hold here.
    EXPECT_FALSE(Pair("a", "a") == Pair("a", "b"));
    PairOf<int2> wall(int2(1, 1), int2(1, 2));
    EXPECT_EQ(wall, PairOf<int2>(int2(1, 2), int2(1, 1)));
}

TEST(Helpers, GetRandomAndEasing) {
    std::vector<int> empty;
    EXPECT_EQ(Utils::GetRandom(empty), 0);
    const std::vector<int>* none = nullptr;
    EXPECT_EQ(Utils::GetRandom(none), 0);
    // A fixed seed makes the counts repeatable. An even spread puts about 1000 of the 3000 draws
    // on each value, so the limit of 800 leaves wide room.
    E::Random::InitState(7);
    std::map<int, int> seen;
    std::vector<int> v{10, 20, 30};
    for (int i = 0; i < 3000; ++i) ++seen[Utils::GetRandom(v)];
    EXPECT_EQ(seen.size(), 3u);
    for (auto& [k, n] : seen) EXPECT_GT(n, 800) << k;

    // The curve is 2t² in the first half, so 0.25 gives 0.125, and 1 - 2(1 - t)² in the second, so
    // 0.75 gives 0.875.
    EXPECT_FLOAT_EQ(EasingFunctions::easeInOutQuad(0.25f), 0.125f);
    EXPECT_FLOAT_EQ(EasingFunctions::easeInOutQuad(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(EasingFunctions::easeInOutQuad(0.75f), 0.875f);
    EXPECT_FLOAT_EQ(EasingFunctions::easeInOutQuad(1.f), 1.f);
}

// Both helpers give a time on the next day, whatever the hour is now: even early in the morning,
// Get9AM means nine o'clock tomorrow.
TEST(Helpers, CalendarHelpersPointAtTomorrow) {
    E::DateTime today = E::DateTime::Today();
    EXPECT_EQ(Utils::GetMidnight(), today.AddDays(1));
    EXPECT_EQ(Utils::Get9AM(), today.AddDays(1).AddHours(9));
    EXPECT_EQ(Utils::GetMidnight().Hour(), 0);
    EXPECT_EQ(Utils::Get9AM().Hour(), 9);
}

namespace {
struct Host : E::Component {
    bool finished = false;
    // A static function taking its arguments by value, so the coroutine frame holds its own copy
    // of the condition across suspensions.
    static E::Routine Wait(Host* h, std::function<bool()> cond, float delay) {
        co_await Utils::WaitFor(std::move(cond), delay);
        h->finished = true;
    }
};
}  // namespace

TEST(Helpers, WaitForNeedsTheConditionToHoldLongerThanTheDelay) {
    E::World world;
    auto* h = world.CreateGameObject("h")->AddComponent<Host>();
    bool cond = true;
    auto pred = [&cond] { return cond; };
    h->StartCoroutine(Host::Wait(h, pred, 0.1f));
    int frames = 0;
    // The cap of 100 frames turns a wait that doesn't finish into a failed check instead of a
    // hang.
    while (!h->finished && frames < 100) {
        if (frames == 3) cond = false;  // an interruption restarts the count
        if (frames == 4) cond = true;
        world.Tick(1.f / 60);
        ++frames;
    }
    // 0.1 s is 6 frames; held from frame 5, it must exceed 0.1 s, so 7 frames of holding.
    EXPECT_EQ(frames, 12);

    auto* n = world.CreateGameObject("n")->AddComponent<Host>();
    n->StartCoroutine(Host::Wait(n, [] { return false; }, -1));
    EXPECT_TRUE(n->finished);  // a negative delay finishes at once
}
