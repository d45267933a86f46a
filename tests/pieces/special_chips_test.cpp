// Stones, bunnies and sugar drops, and what they count toward the goals.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "game/board/field.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/pieces/bunny_chip.h"
#include "game/pieces/chip.h"
#include "game/pieces/piece_kinds.h"
#include "game/pieces/stone_chip.h"
#include "game/pieces/sugar_chip.h"
#include "tests/support/element_test.h"

using namespace Kestrel;
using ElementTests::ElementTest;

// Takes one stone from level 3 to its end with three hits: a direct destruction, a crush in the
// next cell, and a last direct one. The first two only lower the level; the third removes the
// piece.
TEST_F(ElementTest, AStoneOfLevelThreeSurvivesTwoDestructions) {
    // With a stone portion the destroyed stone counts itself; without one the goal routine
    // re-counts the stones on the board instead.
    for (float portion : {0.f, 0.2f}) {
        SCOPED_TRACE(portion);
        auto profile = f->Profile("Si3 R", {.target = FieldTarget::Stone});
        // Set on the profile before the board is built from it.
        profile->stonePortion = portion;
        ASSERT_TRUE(f->BuildProfile(profile));
        // Starting from 0 makes the later totals readable: each hit is worth 100, giving 200 after
        // two and 300 after three.
        session().score = 0;
        // The goal wants two stones while the board has one, so the goal is still open after this
        // stone breaks.
        session().stoneCountRemain = 2;
        Engine::Ref<Chip> chip = f->ChipAt(0, 0);
        auto* stone = chip->GetComponent<StoneChip>();
        ASSERT_TRUE(stone);
        EXPECT_FALSE(chip->IsMatcheble());
        EXPECT_FALSE(chip->IsBombable());
        EXPECT_EQ(stone->GetPotencial(), 5);
        EXPECT_EQ(chip->anim->skin, "basic_bomb");
        ASSERT_TRUE(stone->txtCounter);
        EXPECT_TRUE(stone->txtCounter->gameObject->activeSelf());
        EXPECT_EQ(stone->txtCounter->text, "3");

        // No frame runs before the checks, so a hit that only costs a level must have cleared the
        // destroying and busy states by the time the call returns.
        chip->DestroyChip();
        EXPECT_FALSE(chip->destroying);
        EXPECT_FALSE(chip->busy());
        EXPECT_EQ(stone->txtCounter->text, "2");
        EXPECT_EQ(chip->anim->skin, "basic_bomb");
        EXPECT_EQ(Ascii(), "Si2 R");
        // A match beside it is the second hit.
        f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({1, 0}, true, false);
        EXPECT_EQ(stone->level, 1);
        EXPECT_EQ(chip->anim->skin, "basic");
        EXPECT_FALSE(stone->txtCounter->gameObject->activeSelf());
        EXPECT_EQ(session().score, 200);
        // Gives the counter's scale time to return to 1. The goal is checked after the wait as
        // well, to show that losing levels does not count as a stone.
        f->RunSeconds(0.6f);
        EXPECT_NEAR(stone->txtCounter->transform->localScale.x, 1, 1e-6) << "the punch settles back";
        EXPECT_EQ(session().stoneCountRemain, 2);

        chip->DestroyChip();
        EXPECT_TRUE(chip->destroying);
        EXPECT_TRUE(chip->IsPlaying(Chip::ani_death)) << "no goal display: it breaks where it is";
        EXPECT_TRUE(RunUntilGone(chip));
        EXPECT_EQ(session().score, 300);
        EXPECT_EQ(session().stoneCountRemain, portion != 0 ? 1 : 2);
        EXPECT_EQ(Ascii(), ". R");
    }
}

TEST_F(ElementTest, AStoneFromAGeneratorTakesTheLevelsLevel) {
    auto profile = f->Profile(".g\nR", {.target = FieldTarget::Stone});
    // The generator makes the stone, since the picture has none. At a portion of 1 the new piece
    // must be a stone, and its level 2 can only come from the profile.
    profile->stonePortion = 1;
    profile->stonePortionLevel = 2;
    ASSERT_TRUE(f->BuildProfile(profile));
    f->RunUntilStill();
    EXPECT_EQ(Ascii(), Picture("Si2\nR"));
}

TEST_F(ElementTest, ABunnyIsCollectedForItsGoalsOrLeavesWhereItIs) {
    auto profile = f->Profile("Ru Gu B", {.target = FieldTarget::Bunny | FieldTarget::Color});
    profile->bunnyPortion = 0.3f;
    ASSERT_TRUE(f->BuildProfile(profile));
    // Both goals are one short, and the first bunny is red, so collecting it has to complete the
    // two of them at once.
    session().bunnyCountRemain = 1;
    session().countOfEachTargetCount[0] = 1;
    // Taken as a starting value because building the board has already counted its chips; the test
    // looks only at the drop by one.
    const int reds = f->scene.Get<Kestrel::FieldAssistant>()->field->chipsCount[0];
    Engine::Ref<Chip> collected = f->ChipAt(0, 0);
    Engine::Ref<Chip> late = f->ChipAt(1, 0);
    EXPECT_EQ(collected->chipType, "BunnyChip");
    EXPECT_TRUE(collected->IsMatcheble());
    EXPECT_FALSE(collected->IsBombable()) << "a match with a bunny makes no bomb";
    EXPECT_EQ(collected->GetLogic()->GetPotencial(), 5);

    collected->DestroyChip();
    EXPECT_TRUE(collected->busy());
    f->RunSeconds(0.15f);
    EXPECT_FALSE(collected);
    EXPECT_EQ(session().bunnyCountRemain, 0);
    EXPECT_EQ(session().countOfEachTargetCount[0], 0);
    EXPECT_EQ(f->scene.Get<Kestrel::FieldAssistant>()->field->chipsCount[0], reds - 1);
    // The rating falls from 5 to 1 as soon as the goal is met, without any change to the piece
    // itself.
    EXPECT_EQ(late->GetLogic()->GetPotencial(), 1) << "no bunny left to collect";

    // The goal is complete: the next bunny plays its death where it is.
    const Engine::Vector3 at = late->transform->position();
    late->DestroyChip();
    // The same 0.15 s that was enough to collect the first bunny. This one must still exist, in
    // its death animation and at exactly the position it had before.
    f->RunSeconds(0.15f);
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->IsPlaying(Chip::ani_death));
    EXPECT_EQ(late->transform->position(), at);
    EXPECT_TRUE(RunUntilGone(late));
    EXPECT_EQ(Ascii(), ". . B");
    EXPECT_TRUE(Chip::busyList.empty());
}

TEST_F(ElementTest, ASugarDropLeavesOnlyAtRestOnItsExitWhileTheBoardIsStill) {
    ASSERT_TRUE(f->Build(R"(
        D   R
        .   G
        .s  B
    )", {.target = FieldTarget::SugarDrop}));
    EXPECT_EQ(SugarChip::live_count, 1);
    const PieceKind* kind = PieceKinds::Find("Sugar");
    // The function pointer is checked as well as the kind, since it is called on the next line.
    ASSERT_TRUE(kind && kind->liveCount);
    EXPECT_EQ(kind->liveCount(), 1);
    Engine::Ref<Chip> drop = f->ChipAt(0, 2);
    EXPECT_FALSE(drop->destroyable);
    // The drop is not destroyable, so the call must leave it untouched; only its exit can take it
    // off the board.
    drop->DestroyChip();  // a blast
    EXPECT_FALSE(drop->destroying);
    EXPECT_EQ(drop->GetLogic()->GetPotencial(), 0);
    std::vector<Chip*> dangered;
    EXPECT_TRUE(drop->GetDangeredChips(dangered).empty());

    // Another piece still moving keeps the board from being still.
    Chip* moving = f->ChipAt(1, 0);
    // Holds the board busy by hand. In the second that follows the drop falls two cells to its
    // exit at (0, 0) and must wait there.
    moving->SetBusy(true);
    f->RunSeconds(1);
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->slot.get(), f->SlotAt(0, 0));
    EXPECT_FALSE(drop->destroying);
    moving->SetBusy(false);
    // With the hold released the drop needs no further trigger: two frames later it is already
    // leaving.
    f->RunFrames(2);
    EXPECT_TRUE(drop->destroying);
    EXPECT_TRUE(RunUntilGone(drop));
    EXPECT_EQ(session().targetSugarDropsCount, 1);
    EXPECT_EQ(SugarChip::live_count, 0);
    EXPECT_EQ(Played("SugarCreate"), 1);
    EXPECT_EQ(Played("SugarCrush"), 1);
}
