// Cell layers: jelly, glass and jam.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "game/board/bag.h"
#include "game/board/biscuit.h"
#include "game/board/field_assistant.h"
#include "game/board/glass.h"
#include "game/board/jam.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "tests/support/element_test.h"

using namespace Kestrel;
using ElementTests::Drawn;
using ElementTests::ElementTest;

namespace {
// Sums what Drawn gives for the jelly's skeletons, so the tests compare the number of layers on
// show and not the size of the vector.
int DrawnLayers(const Biscuit* jelly) {
    int n = 0;
    for (const auto& s : jelly->skeletons) n += Drawn(s);
    return n;
}
}  // namespace

TEST_F(ElementTest, JellyOfThicknessThreeNeedsThreeHitsAndScoresNothing) {
    ASSERT_TRUE(f->Build("Rj3 G", {.target = FieldTarget::Biscuit}));
    Slot* cell = f->SlotAt(0, 0);
    // Held in a Ref and not as a plain pointer, because the third hit destroys the jelly and
    // RunUntilGone has to notice that.
    Engine::Ref<Biscuit> jelly = dynamic_cast<Biscuit*>(cell->biscuit.get());
    ASSERT_TRUE(jelly);
    EXPECT_EQ(jelly->gameObject->name, "Biscuit_0x0");
    EXPECT_EQ(DrawnLayers(jelly), 3);
    EXPECT_EQ(jelly->anim.get(), jelly->skeletons[2].get()) << "the top of the stack";

    // Thickness goes from 3 to 2 to 1 here, and anim moves down with it: at level 2 it is
    // skeletons[1], at level 1 skeletons[0]. The last hit is checked apart, since it removes the
    // jelly and leaves no level to read.
    for (int left : {2, 1}) {
        f->scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({0, 0});
        EXPECT_EQ(jelly->meshrend->sortingLayerName, "SlotFront");
        f->RunSeconds(0.4f);
        EXPECT_EQ(jelly->level, left);
        EXPECT_EQ(DrawnLayers(jelly), left);
        EXPECT_EQ(jelly->anim.get(), jelly->skeletons[static_cast<size_t>(left - 1)].get());
    }
    f->scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({0, 0});
    EXPECT_TRUE(RunUntilGone(jelly));
    EXPECT_FALSE(cell->biscuit);
    EXPECT_EQ(session().score, 0);
    EXPECT_EQ(Played("JellyCrush"), 3);
    EXPECT_EQ(Ascii(), "R G");
}

TEST_F(ElementTest, HitsInOneFrameEachTakeAThicknessAndBlockersShieldTheirJelly) {
    ASSERT_TRUE(f->Build("Rj2 Gj3 Baj2", {.target = FieldTarget::Biscuit}));
    Engine::Ref<Biscuit> thin = dynamic_cast<Biscuit*>(f->SlotAt(0, 0)->biscuit.get());
    Engine::Ref<Biscuit> thick = dynamic_cast<Biscuit*>(f->SlotAt(1, 0)->biscuit.get());
    Biscuit* shielded = dynamic_cast<Biscuit*>(f->SlotAt(2, 0)->biscuit.get());
    // No frame runs between the two rounds, so each jelly takes both hits at once: thin goes from
    // 2 to 0 and disappears, thick goes from 3 to 1, and the one under the bag stays at 2.
    for (int i = 0; i < 2; ++i) {
        f->scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({0, 0});
        f->scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({1, 0});
        f->scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({2, 0});
    }
    EXPECT_TRUE(RunUntilGone(thin));
    f->RunSeconds(0.5f);
    ASSERT_TRUE(thick);
    EXPECT_EQ(thick->level, 1);
    EXPECT_EQ(DrawnLayers(thick), 1);
    EXPECT_EQ(shielded->level, 2) << "a hit on a cell with a blocker does not reach its jelly";
    EXPECT_EQ(Ascii(), "R Gj1 Baj2");
}

TEST_F(ElementTest, LayersExistOnlyWhenTheGoalUsesThem) {
    // The first cell asks for jelly 2, glass 3 and Jam A, the second for Jam B. The same picture
    // is built three times, so only the goal decides which of these layers appear.
    const char* picture = "Rj2x3m Ge";
    ASSERT_TRUE(f->Build(picture));
    EXPECT_EQ(Ascii(), "R G");
    ASSERT_TRUE(f->Build(picture, {.target = FieldTarget::Biscuit | FieldTarget::Glass | FieldTarget::Jam}));
    EXPECT_EQ(Ascii(), "Rxm Ge") << "glass takes the cell over jelly";
    ASSERT_TRUE(f->Build(picture, {.target = FieldTarget::Duel}));
    EXPECT_EQ(Ascii(), "Rm Ge");
}

TEST_F(ElementTest, GlassBreaksInOneHitWhateverItsLevelAndScores) {
    ASSERT_TRUE(f->Build("Rx3 G", {.target = FieldTarget::Glass}));
    Engine::Ref<Glass> glass = dynamic_cast<Glass*>(f->SlotAt(0, 0)->biscuit.get());
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->level, 3);
    EXPECT_EQ(glass->slot.get(), f->SlotAt(0, 0));
    EXPECT_NEAR(glass->transform->localScale.x, 0.6f, 1e-6);
    ASSERT_EQ(Glass::all.size(), 1u);
    EXPECT_EQ(Played("WeedCreate"), 1) << "glass makes itself heard when it appears";

    // An arbitrary value that lastJamCCrush has to match after the hit. The second hit falls in
    // the same frame, while the glass is already breaking, and must add neither score nor sound:
    // 100 points and one GlassCrush in all.
    session().swapEvent = 4;
    f->scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({0, 0});
    f->scene.Get<Kestrel::FieldAssistant>()->BiscuitCrush({0, 0});
    EXPECT_EQ(session().score, 100);
    EXPECT_EQ(Glass::lastJamCCrush, 4);
    EXPECT_EQ(Played("GlassCrush"), 1);
    EXPECT_TRUE(RunUntilGone(glass));
    EXPECT_FALSE(f->SlotAt(0, 0)->biscuit);
    EXPECT_TRUE(Glass::all.empty());
}

TEST_F(ElementTest, GlassGrowsOntoFreeCellsBesideItAndKeepsWhatCannotGrow) {
    ASSERT_TRUE(f->Build(R"(
        Rx  G   Ba
        #   Yj  #
    )", {.target = FieldTarget::Glass | FieldTarget::Biscuit}));
    // The glass at (0,1) has one free neighbour, (1,1), so one of the two seeds is spent. On the
    // next call the grown glass borders the bag at (2,1) and the jelly at (1,0). Neither takes
    // glass, so the remaining seed is kept for later.
    Glass::seed = 2;
    Glass::Grow();
    EXPECT_EQ(Glass::seed, 1) << "only (1,1) is a free neighbour";
    Glass* grown = dynamic_cast<Glass*>(f->SlotAt(1, 1)->biscuit.get());
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->gameObject->name, "New_Glass");
    EXPECT_EQ(grown->slot.get(), f->SlotAt(1, 1));
    EXPECT_NEAR(grown->transform->localScale.x, 0.6f, 1e-6);
    EXPECT_EQ(Glass::all.size(), 2u);
    EXPECT_EQ(Played("GlassCreate"), 1);
    EXPECT_EQ(Ascii(), Picture("Rx Gx Ba\n# Yj1 #"));

    Glass::Grow();  // (2,1) holds a bag: no cell is free any more
    EXPECT_EQ(Glass::seed, 1);
    EXPECT_EQ(Glass::all.size(), 2u);
}

TEST_F(ElementTest, PaintingJamReplacesTheOtherTypeAndSkipsPermanentBlockers) {
    ASSERT_TRUE(f->Build("Rm Ge B Yl Pa O", {.target = FieldTarget::Jam}));
    Jam* a = f->SlotAt(0, 0)->jam.get();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, "Jam A");
    EXPECT_EQ(a->gameObject->name, "Jam_0x0");
    EXPECT_EQ(a->transform->parent(), f->SlotAt(0, 0)->transform);
    EXPECT_NEAR(a->transform->localScale.x, 0.6f, 1e-6);

    struct Case {
        int x;
        const char* paint;
        bool replaced;
        const char* after;
    };
    // In order: the same type keeps its jam object, another type replaces it, a clean cell gets a
    // new one, the permanent blocker on Y refuses it, a bag does not stop it, and an empty type
    // paints nothing.
    for (const Case& c : {Case{0, "Jam A", false, "Jam A"}, Case{1, "Jam A", true, "Jam A"}, Case{2, "Jam B", true, "Jam B"},
                          Case{3, "Jam A", false, ""}, Case{4, "Jam A", true, "Jam A"}, Case{5, "", false, ""}}) {
        SCOPED_TRACE(c.x);
        Slot* cell = f->SlotAt(c.x, 0);
        Engine::Ref<Jam> before = cell->jam;
        Jam::JamIt(cell, c.paint);
        EXPECT_EQ(Jam::GetType(cell), c.after);
        EXPECT_EQ(cell->jam.get() != before.get(), c.replaced);
        // The replaced jam is destroyed by the next frame, so the Ref is looked at only after one
        // has run.
        f->RunFrames(1);
        if (c.replaced) {
            EXPECT_FALSE(before) << "the painted-over jam is gone";
        }
    }
    // A null cell is accepted by both calls: painting does nothing and the type reads as empty.
    Jam::JamIt(nullptr, "Jam A");
    EXPECT_EQ(Jam::GetType(nullptr), "");
    EXPECT_EQ(Ascii(), "Rm Gm Be .l Pam O");
}

TEST_F(ElementTest, ADestroyedColourPieceSpreadsItsJamIntoItsCell) {
    ASSERT_TRUE(f->Build("Rm G B S", {.target = FieldTarget::Jam}));
    f->ChipAt(0, 0)->DestroyChip();  // keeps its cell's own jam
    Chip* given = f->ChipAt(1, 0);
    given->jamType = "Jam A";
    given->DestroyChip();
    Chip* stone = f->ChipAt(3, 0);
    stone->jamType = "Jam A";
    stone->DestroyChip();  // uncoloured: spreads nothing
    // The control case: this coloured piece was given no jam, so its cell must end up clean,
    // unlike the one at (1,0).
    f->ChipAt(2, 0)->DestroyChip();
    f->RunSeconds(1);
    EXPECT_EQ(Ascii(), ".m .m . .");
}
