// Mixes of two special pieces, set up as the session hands them over, and the bomb shower.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/rendering.h"
#include "engine/skeleton_animation.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/pieces/effects/lightning.h"
#include "game/pieces/ichip_logic.h"
#include "game/pieces/ladybird.h"
#include "tests/pieces/bomb_test_support.h"
#include "tests/support/bomb_markers.h"

namespace BombTests {
namespace {
using Kestrel::Ladybird;
using Kestrel::Lightning;
using Kestrel::Engine::GameObject;
using Kestrel::Engine::Ref;
using Kestrel::Engine::World;

// A piece that reports itself as a stone but carries a colour, so only the stone rule keeps a
// colour strike away from it. It records every hit.
class ColouredStone : public Kestrel::IChipLogic {
public:
    // Static because the content assistant builds the piece and the tests keep no pointer to this
    // component. The count therefore outlives a board, and the fixture sets it back to 0 before
    // each test.
    static inline int hits = 0;
    // Ends at once without removing the piece: it counts the hit, clears the destroying flag and
    // leaves the stone in its cell. A wrong strike thus shows up in the counter, not as a missing
    // stone.
    Kestrel::Engine::Routine Destroying() override {
        ++hits;
        chip()->destroying = false;
        co_return;
    }
    std::string GetChipType() override { return "Stone"; }
    std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override { return stack; }
    bool IsMatchable() override { return false; }
    bool IsBombBreaker() override { return false; }
    int GetPotencial() override { return 1; }
};

// Swaps whatever the cell holds for a coloured stone and returns it. The piece is made through the
// content assistant by name, so the prefab has to be registered before GetItem asks for it.
Chip* PlaceColouredStone(BoardFixture& f, int2 at, int colour) {
    auto* content = f.scene.Get<Kestrel::Engine::ContentAssistant>();
    // Registered once per content assistant; a second stone on the same board reuses the factory.
    if (!content->Has("ColouredStone"))
        content->Register("ColouredStone", [](World& w) {
            GameObject* go = w.CreateGameObject("ColouredStone");
            // The object stays inactive until all four components are on it, then it is switched
            // on as a whole.
            go->SetActive(false);
            go->AddComponent<Kestrel::Engine::SkeletonAnimation>();
            go->AddComponent<Kestrel::Engine::MeshRenderer>();
            go->AddComponent<Chip>();
            go->AddComponent<ColouredStone>();
            go->SetActive(true);
            return go;
        });
    Slot* cell = f.SlotAt(at.x, at.y);
    // The old chip is destroyed at once, before the stone is set, so the cell does not have two
    // owners. An empty cell skips this step.
    if (Chip* old = cell->chip()) f.world.DestroyImmediate(old->gameObject);
    Chip* stone = content->GetItem<Chip>("ColouredStone", cell->transform->position());
    // The id is the colour number that the tests compare, 0 being red. It overrides whatever the
    // new piece came with.
    stone->id = colour;
    cell->SetChip(stone);
    return stone;
}

// Every chip a bolt has ended on, sampled each frame (by reference identity, which outlives the
// chip).
class BoltWatch {
public:
    // Adds the chips that the current bolts end on. Bolts are looked up under the slot folder,
    // which may be null, and a bolt counts only if its end is set and sits on an object with a
    // Chip. The set keeps one entry for a chip however many frames its bolt lasts.
    void Sample() {
        std::vector<Lightning*> bolts;
        if (Slot::folder) Slot::folder->GetComponentsInChildren(bolts);
        for (Lightning* b : bolts)
            if (b->end)
                if (Chip* c = b->end->gameObject->GetComponent<Chip>()) ends.insert(Ref<Chip>(c).key());
    }
    bool Struck(const Ref<Chip>& c) const { return ends.count(c.key()) != 0; }
    std::set<uint64_t> ends;
};

class Mixes : public testing::Test {
protected:
    void SetUp() override {
        Kestrel::Testing::UseBombMarkers();
        ColouredStone::hits = 0;
    }
};

// Each row tries the refused routine first, while nothing is running, so the empty busy list
// proves that the refusal had no effect. Only then is the accepted one started on the same board.
// A row with no accepted name checks the refusal alone.
TEST_F(Mixes, EveryKindAnswersItsOwnRoutinesOnly) {
    struct Case {
        const char* picture;
        const char* accepted;
        const char* refused;
    };
    const Case cases[] = {
        {"R- G", "LineMix", "SimpleMix"},         {"R+ G", "CrossMix", "ColorMix"},
        {"R+ G", "CrossSimpleMix", "LadybirdsMix"}, {"R% G", "SimpleMix", "LineMix"},
        {"R@ G", "ColorMix", "UltraColorMix"},    {"U G", "UltraColorMix", "ColorMix"},
        {"R~ G", "LadybirdsMix", "CrossMix"},     {"R G", "", "LineMix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + c.refused);
        // A new board for each row, since the accepted mix is still under way when the row ends.
        BoardFixture f;
        ASSERT_TRUE(f.Build(c.picture));
        Chip* piece = f.ChipAt(0, 0);
        EXPECT_FALSE(piece->GetLogic()->SendMessage(c.refused, f.ChipAt(1, 0)));
        EXPECT_TRUE(Chip::busyList.empty()) << "a refused routine starts nothing";
        if (*c.accepted) {
            EXPECT_TRUE(MixAsSession(f, f.ChipAt(1, 0), piece, piece, c.accepted));
        }
    }
}

// On a 2 by 2 board the bands soon run out of cells, so the only sign that the later steps still
// run is how long the line bomb stays busy.
TEST_F(Mixes, CrossSimpleMixRunsAllTenBandStepsEvenOffTheBoard) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(2, 2, {{{0, 0}, "R-"}, {{1, 0}, "G%"}})));
    Ref<Chip> line = f.ChipAt(0, 0);
    // At 60 frames a second 0.65 s is 39 frames: after 38 the bomb must still be there and busy,
    // after 40 it must be gone and off the busy list.
    ASSERT_TRUE(MixAsSession(f, f.ChipAt(1, 0), line, line, "CrossSimpleMix"));
    // 0.1 s, then the ring, then ten band steps of 0.05 s: 0.65 s in all.
    f.RunFrames(38);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->busy());
    f.RunFrames(2);
    EXPECT_FALSE(line) << "hidden (it shrank away meanwhile)";
    EXPECT_TRUE(Chip::busyList.empty());
}

TEST_F(Mixes, RainbowWithAPlainChipNeverTouchesStonesOrThePartner) {
    // Generators on top keep every piece in its column; columns 0 and 1 never move.
    BoardFixture f;
    ASSERT_TRUE(f.Build("Gg Bg Gg Bg Rg Gg Rg\n"
                        "B G B G B G B\n"
                        "G B G B U R G\n"
                        "B G B G B G R"));
    // A red "stone" with no red near it: nothing but the stone rule keeps the strike off it.
    const Ref<Chip> stoneRef = PlaceColouredStone(f, {0, 0}, 0);
    Ref<Chip> rainbow = f.ChipAt(4, 1);
    Chip* partner = f.ChipAt(5, 1);
    // The raw pointer is only good for starting the mix. The reference is taken beforehand because
    // the partner may be gone by the time its key is looked up.
    const Ref<Chip> partnerRef = partner;
    // Red pieces other than the partner at (5, 1), as column and row counted from the bottom left:
    // two in the top row and one in the bottom right corner.
    const std::vector<Ref<Chip>> reds{f.ChipAt(4, 3), f.ChipAt(6, 3), f.ChipAt(6, 0)};
    for (const Ref<Chip>& red : reds) ASSERT_EQ(red->id, 0);
    BoltWatch bolts;
    ASSERT_TRUE(MixAsSession(f, partner, rainbow, rainbow, "UltraColorMix"));
    // Sampling has to happen after every single frame, because a bolt that came and went between
    // two samples would be missed.
    for (int i = 0; i < 120; ++i) {
        f.RunFrames(1);
        bolts.Sample();
    }
    ASSERT_TRUE(f.RunUntilStill());
    ASSERT_TRUE(stoneRef);
    EXPECT_EQ(ColouredStone::hits, 0);
    EXPECT_FALSE(bolts.Struck(stoneRef));
    EXPECT_FALSE(bolts.Struck(partnerRef));
    // Five pieces carry colour 0 here: these three, the partner and the stone. A count of 3 shows
    // that the last two were left out and that no other colour was hit.
    EXPECT_EQ(bolts.ends.size(), 3u) << "one bolt per other red";
    for (const Ref<Chip>& red : reds) {
        EXPECT_TRUE(bolts.Struck(red));
        EXPECT_FALSE(red);
    }
    EXPECT_FALSE(rainbow);
}

// The antifreeze flag is true while the watchdog is held off. Taking the field away in mid-strike
// must still bring it back to false, or the next board would start with the watchdog held off.
TEST_F(Mixes, StrikesCutShortByTheBoardGoingLeaveTheWatchdogOn) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(6, 4, {{{2, 1}, "U"}, {{3, 1}, "U"}})));
    Chip* rainbow = f.ChipAt(2, 1);
    ASSERT_TRUE(MixAsSession(f, f.ChipAt(3, 1), rainbow, rainbow, "UltraColorMix"));
    // Starts a bomb shower beside the rainbow mix, so two separate holders of the flag are cut
    // short together.
    f.scene.Get<Kestrel::Engine::ContentAssistant>()->GetItem("FieldBombs");
    f.RunFrames(10);
    EXPECT_TRUE(f.scene.Get<Kestrel::SessionAssistant>()->isOnAntifreeze);
    f.scene.Get<Kestrel::FieldAssistant>()->RemoveField();
    // One frame is all the interrupted strikes get to let go of the flag.
    f.RunFrames(1);
    EXPECT_FALSE(f.scene.Get<Kestrel::SessionAssistant>()->isOnAntifreeze);
}

TEST_F(Mixes, RainbowWithALineBombPlantsLinesOfBothDirections) {
    std::vector<std::pair<int2, std::string>> reds;
    // Reds zigzag between the bottom and top rows: even columns at y 0, odd ones at y 4. No two
    // are neighbours, so they make no match of their own, and the background palette has no red.
    for (int x = 0; x < 8; ++x) reds.push_back({{x, (x % 2) * 4}, "R"});
    reds.push_back({{3, 2}, "U"});
    reds.push_back({{4, 2}, "R-"});
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(8, 5, reds, "OYGBP", true)));
    Chip* rainbow = f.ChipAt(3, 2);
    // The eighth bomb is planted 0.14 s after the first and the blasts come 0.5 s later. At 60
    // frames a second the 20 frames below are about 0.33 s, which falls between the two.
    ASSERT_TRUE(MixAsSession(f, f.ChipAt(4, 2), rainbow, rainbow, "UltraColorMix"));
    // Each red becomes a line bomb 0.02 s after the one before; they go 0.5 s later.
    f.RunFrames(20);
    int horizontal = 0, vertical = 0;
    std::vector<Ref<Chip>> planted;
    for (int x = 0; x < 8; ++x) {
        Chip* c = f.ChipAt(x, (x % 2) * 4);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->id, 0);
        // Each comparison adds 0 or 1. The test fixes the sum at 8 and asks for at least one of
        // each direction, not for a particular split.
        horizontal += c->chipType == "HLineBomb";
        vertical += c->chipType == "VLineBomb";
        planted.emplace_back(c);
    }
    EXPECT_EQ(horizontal + vertical, 8);
    EXPECT_GT(horizontal, 0);
    EXPECT_GT(vertical, 0);
    ASSERT_TRUE(f.RunUntilStill(3600));
    f.RunSeconds(1);
    for (const Ref<Chip>& bomb : planted) EXPECT_FALSE(bomb) << "every planted bomb goes off";
}

TEST_F(Mixes, ColourMixPlantsOneBombPerColourPresent) {
    // Four colours on the board: four rainbows planted, and rainbows stay for the player.
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(6, 4, {{{2, 1}, "R@"}, {{3, 1}, "U"}}, "ROYG")));
    Ref<Chip> bomb = f.ChipAt(2, 1);
    ASSERT_TRUE(MixAsSession(f, f.ChipAt(3, 1), bomb, bomb, "ColorMix"));
    ASSERT_TRUE(f.RunUntilStill());
    f.RunSeconds(1);
    int rainbows = 0;
    // Counts over the whole board, not at fixed cells, since pieces may have fallen by now. The
    // rainbow that was mixed in must be spent, otherwise the count would be 5.
    for (auto& [p, s] : Slot::all)
        if (const Chip* c = s->chip(); c && c->chipType == "UltraColorBomb") ++rainbows;
    EXPECT_EQ(rainbows, 4) << f.BoardAscii();
    EXPECT_FALSE(bomb);
    // The mix must also have withdrawn any hold it put on gravity by the time it is over.
    EXPECT_TRUE(Chip::gravityBlockers.empty());
}

TEST_F(Mixes, ColourMixWithALineBombSetsOffEveryPlantedBomb) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(7, 7, {{{3, 3}, "R@"}, {{4, 3}, "G-"}}, "ROY")));
    Chip* bomb = f.ChipAt(3, 3);
    std::set<const Chip*> planted;
    ASSERT_TRUE(MixAsSession(f, f.ChipAt(4, 3), bomb, bomb, "ColorMix"));
    // Bombs are gathered frame by frame because they need not all be on the board at one moment.
    // The pointers serve as identities only and are not followed later.
    for (int i = 0; i < 60; ++i) {
        f.RunFrames(1);
        for (auto& [p, s] : Slot::all)
            if (const Chip* c = s->chip(); c && c->chipType == "HLineBomb") planted.insert(c);
    }
    // The green partner is a horizontal line bomb too, so a count of 3 also means that it had left
    // its slot by the first sample.
    EXPECT_EQ(planted.size(), 3u) << "red, orange and yellow";
    ASSERT_TRUE(f.RunUntilStill());
    for (auto& [p, s] : Slot::all)
        if (const Chip* c = s->chip()) {
            // A line bomb still in a slot once the board is still would be one that was planted
            // and never set off.
            EXPECT_NE(c->chipType, "HLineBomb") << p.ToString();
        }
}

TEST_F(Mixes, LadybirdsMixWithALineCarriesItAndExplodesItWhereItLands) {
    BoardFixture f;
    // In the top row nothing drops into the cells the two leave.
    ASSERT_TRUE(f.Build(Painted(6, 6, {{{0, 5}, "R~"}, {{1, 5}, "G-"}})));
    Chip* primary = f.ChipAt(0, 5);
    ASSERT_TRUE(MixAsSession(f, f.ChipAt(1, 5), primary, primary, "LadybirdsMix"));
    f.RunFrames(2);
    std::vector<Ladybird*> flock;
    Slot::folder->GetComponentsInChildren(flock);
    // The primary is itself a Ladybird under the same folder, so it is taken out to leave just the
    // one that was launched.
    std::erase_if(flock, [primary](Ladybird* l) { return l->chip() == primary; });
    ASSERT_EQ(flock.size(), 1u);
    Ladybird* bird = flock[0];
    EXPECT_EQ(bird->seed, "HLineBomb");
    EXPECT_EQ(bird->GetComponent<Kestrel::Engine::SkeletonAnimation>()->skin, "wing_horizontal");
    ASSERT_TRUE(bird->target);
    // The row is copied now, because the bird and its target reference cannot be relied on after
    // it lands.
    const int row = bird->target->coord.y;
    BlastRecorder blast(f);
    ASSERT_TRUE(blast.UntilStill(3600));
    // The planted line takes the landing row.
    for (int x = 0; x < 6; ++x)
        if (row != 5 || x >= 2) {
            // Columns 0 and 1 of the top row are skipped when the bird lands there: the mix itself
            // emptied those cells, so the blast has nothing to remove from them.
            EXPECT_TRUE(blast.Gone({x, row})) << "row " << row << " column " << x;
        }
    EXPECT_TRUE(Chip::busyList.empty());
}

TEST_F(Mixes, TwoLadybirdsLaunchFourWithDistinctTargets) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(6, 6, {{{2, 2}, "R~"}, {{3, 2}, "G~"}})));
    Chip* primary = f.ChipAt(2, 2);
    Chip* partner = f.ChipAt(3, 2);
    ASSERT_TRUE(MixAsSession(f, partner, primary, primary, "LadybirdsMix"));
    f.RunFrames(2);
    std::vector<Ladybird*> flock;
    Slot::folder->GetComponentsInChildren(flock);
    // Both pieces of the pair are Ladybirds, so both are removed before counting the launched
    // ones.
    std::erase_if(flock, [&](Ladybird* l) { return l->chip() == primary || l->chip() == partner; });
    ASSERT_EQ(flock.size(), 4u);
    std::set<Slot*> targets;
    for (Ladybird* l : flock) {
        EXPECT_EQ(l->seed, "");
        EXPECT_TRUE(l->chip()->id == 0 || l->chip()->id == 3) << "the colour of one of the two";
        ASSERT_TRUE(l->target);
        // The assertion above keeps a null target out of the set, so a size of 4 means four
        // different real cells.
        targets.insert(l->target.get());
    }
    EXPECT_EQ(targets.size(), 4u);
    ASSERT_TRUE(f.RunUntilStill());
}

TEST_F(Mixes, BombShowerStrikesOneColourAndWithNoPlainChipOnlyWaits) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(Painted(6, 4, {{{0, 0}, "G%"}}, "ROY")));
    std::vector<std::pair<Ref<Chip>, int>> pieces;  // with the colour they were painted
    // The formula gives the palette index of each cell: 0 red, 1 orange, 2 yellow. Cell (2, 1)
    // gives 4 % 3 = 1, orange. Neighbours differ by 1 or 2 modulo 3, so the board starts without
    // matches.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            if (int2(x, y) != int2(0, 0)) pieces.push_back({f.ChipAt(x, y), (x + 2 * y) % 3});
    Ref<Chip> areaBomb = f.ChipAt(0, 0);
    Ref<GameObject> shower = f.scene.Get<Kestrel::Engine::ContentAssistant>()->GetItem("FieldBombs");
    ASSERT_TRUE(shower);
    // The shower itself holds nothing: the board is still until its first chip goes, so it keeps
    // the freeze watchdog off instead.
    f.RunFrames(5);
    EXPECT_TRUE(f.scene.Get<Kestrel::SessionAssistant>()->isOnAntifreeze);
    f.RunSeconds(2.5f);
    EXPECT_FALSE(shower);
    EXPECT_FALSE(f.scene.Get<Kestrel::SessionAssistant>()->isOnAntifreeze);
    std::set<int> struck, kept;
    // A dead reference puts its colour in struck, a live one in kept. A colour struck only in part
    // lands in both sets, which is why the two are compared below.
    for (const auto& [piece, colour] : pieces) (piece ? kept : struck).insert(colour);
    // Must stop the test on failure, since the next line reads the first element of the set.
    ASSERT_EQ(struck.size(), 1u);
    EXPECT_EQ(kept.count(*struck.begin()), 0u) << "every chip of the colour";
    EXPECT_TRUE(areaBomb) << "green is not the colour of any plain chip";

    BoardFixture empty;
    // One area bomb and an empty cell: there is no plain chip to choose a colour from, so the
    // shower should run out its delays, remove itself between frames 10 and 18, and leave the bomb
    // alone.
    ASSERT_TRUE(empty.Build("R% ."));
    Ref<Chip> bomb = empty.ChipAt(0, 0);
    Ref<GameObject> idle = empty.scene.Get<Kestrel::Engine::ContentAssistant>()->GetItem("FieldBombs");
    empty.RunFrames(10);
    EXPECT_TRUE(idle) << "it waits its delays";
    empty.RunFrames(8);
    EXPECT_FALSE(idle);
    EXPECT_TRUE(bomb);
}

}  // namespace
}  // namespace BombTests
