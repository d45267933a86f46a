// Blockers: the seven kinds, the once-per-event rule, what each does to its cell.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/rendering.h"
#include "game/board/bag.h"
#include "game/board/block.h"
#include "game/board/candle.h"
#include "game/board/chocolate.h"
#include "game/board/field_assistant.h"
#include "game/board/key_box.h"
#include "game/board/slot.h"
#include "game/board/slot_gravity.h"
#include "game/board/thorn.h"
#include "game/board/weed.h"
#include "game/pieces/chip.h"
#include "tests/support/element_test.h"

using namespace Kestrel;
using ElementTests::Drawn;
using ElementTests::ElementTest;
using ElementTests::Playing;

namespace {
// Null means that there is no cell, no blocker, or a blocker of another type; callers that need
// one of the three must check it separately.
template <class T>
T* BlockAt(const Testing::BoardFixture& f, int x, int y) {
    Slot* s = f.SlotAt(x, y);
    return s ? dynamic_cast<T*>(s->block.get()) : nullptr;
}
}  // namespace

TEST_F(ElementTest, TheBoardBuildsEveryKindOnItsCell) {
    // The last row of a picture is y = 0. A letter after the piece names the blocker: a bag, b
    // block with its level, c chocolate, l candle, w weed, h thorn, y key box. A dot stands for no
    // piece.
    ASSERT_TRUE(f->Build(R"(
        Rb2  Ga  Bc  Yl  Ow  Ph
        R    Gy  B   Y   O   P
    )"));
    // The bag and the chocolate keep their pieces G and B. The pieces written under the block,
    // candle, weed, thorn and key box are not there after the build.
    EXPECT_EQ(Ascii(), Picture(".b2 Ga Bc .l .w .h\nR .y B Y O P")) << "blockers that hold no piece suppress it";

    struct Case {
        int x, y;
        const char* name;
        float scale;
        bool gravityOff;
    };
    for (const Case& c : {Case{0, 1, "Block_0x1", 1.f, false}, Case{1, 1, "Bag_1x1", 0.95f, true},
                          Case{2, 1, "Chocolate_2x1", 1.f, true}, Case{3, 1, "Candle_3x1", 0.9f, true},
                          Case{4, 1, "Weed_4x1", 1.f, false}, Case{5, 1, "Thorn_5x1", 1.f, false},
                          Case{1, 0, "KeyBox_1x0", 1.f, false}}) {
        SCOPED_TRACE(c.name);
        Slot* s = f->SlotAt(c.x, c.y);
        ASSERT_TRUE(s->block);
        EXPECT_EQ(s->block->gameObject->name, c.name);
        EXPECT_EQ(s->block->slot.get(), s);
        EXPECT_EQ(s->block->transform->parent(), s->transform);
        EXPECT_NEAR(s->block->transform->localScale.x, c.scale, 1e-6);
        // Bag, chocolate and candle switch off the gravity of their cell; the other four kinds
        // leave it on.
        EXPECT_EQ(!s->slotGravity->enabled(), c.gravityOff);
    }
    EXPECT_EQ(BlockAt<Block>(*f, 0, 1)->level, 2);
    EXPECT_EQ(Weed::all.size(), 1u);
    EXPECT_EQ(Thorn::all.size(), 1u);
    // A key box is drawn in front of the boxes above it.
    EXPECT_EQ(BlockAt<KeyBox>(*f, 1, 0)->GetComponent<Engine::MeshRenderer>()->sortingOrder, 0);
    // The piece in a bag never matches; the one under chocolate does.
    EXPECT_FALSE(f->ChipAt(1, 1)->IsMatcheble());
    EXPECT_TRUE(f->ChipAt(2, 1)->IsMatcheble());

    // The lists of weeds and thorns are static and outlive a board, so removing the field has to
    // empty them, or the next board would find the old entries.
    f->scene.Get<Kestrel::FieldAssistant>()->RemoveField();
    EXPECT_TRUE(Weed::all.empty());
    EXPECT_TRUE(Thorn::all.empty());
}

TEST_F(ElementTest, ALayeredBlockTakesLevelPlusOneHitsAndScoresAllButTheLast) {
    ASSERT_TRUE(f->Build(R"(
        Rg
        .b2
        .
    )"));
    // Held as a Ref and not as a plain pointer, since the test asks later whether the block still
    // exists.
    Engine::Ref<Block> block = BlockAt<Block>(*f, 0, 1);
    Slot* cell = f->SlotAt(0, 1);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->skeletons.size(), 5u);
    EXPECT_TRUE(Drawn(block->skeletons[2]));
    EXPECT_FALSE(Drawn(block->skeletons[1]));
    // The skeleton drawn is the one at the index of the level, and its skin is named one higher:
    // level 2 shows skeletons[2] with skin "3".
    EXPECT_EQ(block->skeletons[2]->skin, "3");
    EXPECT_TRUE(cell->GetShadow()) << "no generator feeds the cell under the blocker";
    f->RunUntilStill();
    EXPECT_EQ(Ascii(), Picture("R\n.b2\n."));

    // Shown level, score after the hit.
    const int expected[][2] = {{1, 100}, {0, 200}};
    for (const auto& [levelAfter, scoreAfter] : expected) {
        // A block takes one hit per event, so each round needs a new one; without it the hit below
        // would be refused like the repeated one at the end of the round.
        NextEvent();
        f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({0, 0}, true, false);  // a match beside it
        EXPECT_TRUE(block->destroying);
        // The animation's number is one more than the level being lost: from level 2 to 1 plays
        // "death3", from 1 to 0 "death2", and the final hit at level 0 "death1".
        EXPECT_EQ(Playing(block->anim), "death" + std::to_string(levelAfter + 2));
        f->RunSeconds(0.5f);
        ASSERT_TRUE(block);
        EXPECT_FALSE(block->destroying);
        EXPECT_EQ(block->level, levelAfter);
        EXPECT_TRUE(Drawn(block->skeletons[static_cast<size_t>(levelAfter)]));
        EXPECT_FALSE(Drawn(block->skeletons[static_cast<size_t>(levelAfter) + 1]));
        EXPECT_EQ(Playing(block->anim), "basic");
        EXPECT_EQ(session().score, scoreAfter);
        // Hit again in the same step: refused.
        f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({0, 1}, false, false);
        EXPECT_FALSE(block->destroying);
    }
    // Two hits were taken and two refused, so a refused hit makes no sound.
    EXPECT_EQ(Played("BlockCrush"), 2);

    NextEvent();
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({0, 1}, false, false);
    EXPECT_EQ(Playing(block->anim), "death1");
    EXPECT_TRUE(RunUntilGone(block));
    EXPECT_FALSE(cell->block);
    EXPECT_EQ(session().score, 200) << "the last hit scores nothing";
    EXPECT_FALSE(cell->GetShadow()) << "the shadow map was rebuilt: the generator feeds the cell now";
    f->RunUntilStill();
    EXPECT_TRUE(f->ChipAt(0, 0) && f->ChipAt(0, 1) && f->ChipAt(0, 2)) << "pieces fall through the freed cell";
}

TEST_F(ElementTest, AHitDuringTheDeathAnimationFinishesThatLayerAtOnce) {
    ASSERT_TRUE(f->Build(".b1"));
    Engine::Ref<Block> block = BlockAt<Block>(*f, 0, 0);
    block->BlockCrush(false);
    ASSERT_TRUE(block->destroying);
    block->BlockCrush(false);  // same step: not a new hit, it only completes the running one
    EXPECT_FALSE(block->destroying);
    EXPECT_EQ(block->level, 0);
    EXPECT_EQ(session().score, 100);
    f->RunSeconds(1);
    EXPECT_EQ(block->level, 0) << "the stopped step does not complete a second time";
    EXPECT_EQ(session().score, 100);
    // A forced hit overrides the once-per-event rule.
    block->BlockCrush(true);
    // A block of level 1 takes two hits: the first brought it to 0, and this one removes it.
    EXPECT_TRUE(RunUntilGone(block));
}

TEST_F(ElementTest, TwoMatchesInOneStepOpenABagOnceAndItsPieceFallsOut) {
    // The # places have no cell. The bag at (1, 1) stands over the empty cell (1, 0), so its piece
    // has somewhere to fall once it is free.
    ASSERT_TRUE(f->Build(R"(
        Y Ra O
        # .  #
    )"));
    Engine::Ref<Bag> bag = BlockAt<Bag>(*f, 1, 1);
    Chip* inside = f->ChipAt(1, 1);
    f->RunUntilStill();
    EXPECT_EQ(f->ChipAt(1, 1), inside) << "the cell's gravity is off while the bag is there";

    // (0, 1) and (2, 1) are the neighbours on both sides of the bag. Three calls reach it in one
    // step, and the score and the sound count one.
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({0, 1}, true, false);
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({2, 1}, true, false);
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({1, 1}, false, true);  // forced, but the bag is already opening
    EXPECT_EQ(session().score, 100);
    EXPECT_EQ(Played("BagCrush"), 1);
    EXPECT_TRUE(bag->destroying);
    EXPECT_FALSE(inside->IsMatcheble());
    EXPECT_TRUE(RunUntilGone(bag));
    // The bag switched the cell's gravity off; if this did not come back on, the freed piece would
    // hang over the empty cell.
    EXPECT_TRUE(f->SlotAt(1, 1)->slotGravity->enabled());
    f->RunUntilStill();
    EXPECT_EQ(f->ChipAt(1, 0), inside);
    EXPECT_TRUE(inside->IsMatcheble());
    EXPECT_EQ(session().score, 100);
}

TEST_F(ElementTest, ChocolateIgnoresNeighbouringMatchesAndTakesTheHitsAimedAtItsPiece) {
    ASSERT_TRUE(f->Build("R Gc B"));
    Engine::Ref<Chocolate> chocolate = BlockAt<Chocolate>(*f, 1, 0);
    Engine::Ref<Chip> under = f->ChipAt(1, 0);
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({0, 0}, true, false);
    // The second match is forced as well: chocolate passes over a neighbouring match even then.
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({2, 0}, true, true);
    EXPECT_FALSE(chocolate->destroying);
    EXPECT_EQ(session().score, 0);

    // Destroying the covered piece hits the chocolate instead; the piece stays.
    under->DestroyChip();
    EXPECT_FALSE(under->destroying);
    EXPECT_TRUE(chocolate->destroying);
    EXPECT_EQ(session().score, 100);
    EXPECT_EQ(Played("ChocolateCrush"), 1);
    EXPECT_TRUE(RunUntilGone(chocolate));
    // Two more frames let a late removal of the piece show itself before the piece is checked.
    f->RunFrames(2);
    ASSERT_TRUE(under);
    EXPECT_EQ(f->ChipAt(1, 0), under.get());
    EXPECT_EQ(Ascii(), "R G B");
}

TEST_F(ElementTest, ACandleHitTwiceIsLitOnceAndStays) {
    ASSERT_TRUE(f->Build("R .l G"));
    Candle* candle = BlockAt<Candle>(*f, 1, 0);
    ASSERT_TRUE(candle->candleFire);
    EXPECT_FALSE(candle->candleFire->activeSelf());
    Chip* beside = f->ChipAt(0, 0);
    // The last term is the candle's share: 40 while it is unlit and 20 once it is lit, as the end
    // of the test shows.
    EXPECT_EQ(beside->GetPotencial(), 1 + 1 + 40) << "a piece beside an unlit candle is worth more";

    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({0, 0}, true, false);
    EXPECT_TRUE(candle->onCandle);
    EXPECT_TRUE(candle->candleFire->activeSelf());
    EXPECT_EQ(session().score, 100);
    // A new event, so that the refusals below come from the candle being lit and not from the
    // once-per-event rule. The second call is forced and aimed at the candle's own cell, and it
    // changes nothing either.
    NextEvent();
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({2, 0}, true, false);
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({1, 0}, false, true);
    EXPECT_EQ(session().score, 100);
    EXPECT_EQ(Played("CandleCrush"), 1);
    f->RunSeconds(2);
    EXPECT_EQ(f->SlotAt(1, 0)->block.get(), candle);
    EXPECT_FALSE(f->SlotAt(1, 0)->slotGravity->enabled());
    // The picture writes a lit candle as L and an unlit one as l.
    EXPECT_EQ(Ascii(), "R .L G");
    EXPECT_EQ(beside->GetPotencial(), 1 + 1 + 20);
}

TEST_F(ElementTest, AKeyBoxOpensOnceForEveryTakenHitAndStays) {
    ASSERT_TRUE(f->Build(".y\n.y"));
    KeyBox* upper = BlockAt<KeyBox>(*f, 0, 1);
    // Row 1 gets -1 where row 0 got 0 in the first test: the order falls with the row, which puts
    // lower boxes in front.
    EXPECT_EQ(upper->GetComponent<Engine::MeshRenderer>()->sortingOrder, -1);
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({0, 1}, false, false);
    EXPECT_EQ(Playing(upper->anim), "open");
    // The playing entry is kept for comparison: a second hit that restarted the animation would
    // still show "open" but with another entry.
    const auto opening = upper->anim->GetCurrent(0);
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({0, 1}, false, false);  // same step
    EXPECT_EQ(upper->anim->GetCurrent(0), opening);
    EXPECT_EQ(Played("KeyBoxCrush"), 1);
    EXPECT_EQ(session().score, 0);
    f->RunSeconds(0.6f);
    EXPECT_EQ(Playing(upper->anim), "basic");
    f->RunSeconds(1);
    EXPECT_EQ(f->SlotAt(0, 1)->block.get(), upper);
    EXPECT_FALSE(upper->CanRemoveBy());

    Engine::GameObject* lollipop = upper->ReleaseLollipop();
    ASSERT_TRUE(lollipop);
    EXPECT_EQ(lollipop->name, "Lollipop");
    // The lollipop hangs on the cell and not on the box, though it starts at the box's position.
    EXPECT_EQ(lollipop->transform->parent(), f->SlotAt(0, 1)->transform);
    EXPECT_EQ(lollipop->transform->position(), upper->transform->position());
    EXPECT_EQ(lollipop->GetComponent<Engine::SpriteRenderer>()->sprite, "Lollipop");
}

TEST_F(ElementTest, ThornsJumpOntoDifferentPlainPiecesAndSwallowThoseAround) {
    // Stones are not plain pieces, so the red one in the middle is the single landing place for
    // two thorns.
    ASSERT_TRUE(f->Build(R"(
        .h  R  .h
        S   S  S
    )"));
    ASSERT_EQ(Thorn::all.size(), 2u);
    Thorn* first = Thorn::all[0];
    Thorn* second = Thorn::all[1];
    EXPECT_EQ(first->slot.get(), f->SlotAt(0, 1)) << "listed in the order the board was built";

    Thorn::Moving();
    EXPECT_EQ(first->target.get(), f->SlotAt(1, 1));
    EXPECT_FALSE(second->target) << "the only free plain piece is taken";
    EXPECT_FALSE(f->ChipAt(1, 1)) << "the piece under the landing cell is swallowed";
    EXPECT_EQ(f->SlotAt(1, 1)->block.get(), first);
    EXPECT_EQ(f->SlotAt(0, 1)->block.get(), first) << "both cells are blocked while it jumps";
    EXPECT_FALSE(session().iteraction);
    EXPECT_EQ(Played("ThornMove"), 1);
    // Long enough for the jump to end; after that the old cell is freed, the thorn belongs to the
    // new one and input is on again.
    f->RunSeconds(1.2f);
    EXPECT_FALSE(f->SlotAt(0, 1)->block);
    EXPECT_EQ(first->slot.get(), f->SlotAt(1, 1));
    EXPECT_EQ(first->transform->parent(), f->SlotAt(1, 1)->transform);
    EXPECT_TRUE(session().iteraction);
    EXPECT_EQ(Ascii(), Picture(". .h .h\nS S S"));
}

TEST_F(ElementTest, ALandingThornHidesEveryFreePlainPieceAroundIt) {
    ASSERT_TRUE(f->Build(R"(
        .h .  .
        .  R  G
        .  Y  S
    )"));
    Thorn* thorn = Thorn::all[0];
    Thorn::Moving();
    // Whichever of R, G and Y is taken, the other two are among its eight neighbours: G at (2, 1)
    // and Y at (1, 0) touch at a corner. The check below therefore holds for each choice.
    Slot* target = thorn->target.get();
    ASSERT_TRUE(target);
    f->RunSeconds(1.2f);
    EXPECT_EQ(target->block.get(), thorn);
    for (auto& [position, cell] : Slot::all) {
        if (Chip* c = cell->chip()) {
            EXPECT_EQ(c->chipType, "Stone") << "at " << position.ToString();
        }
    }
    // The stone is not a plain piece and survives, so the loop above had at least one piece to
    // look at.
    EXPECT_TRUE(f->ChipAt(2, 0));
}

TEST_F(ElementTest, WeedsGrowOverPlainPiecesBesideThemAndKeepWhatCannotGrow) {
    ASSERT_TRUE(f->Build(R"(
        R  .w  G
        S  S   S
    )"));
    // R and G beside the weed can be overgrown and the stones cannot: 3 asked less 2 grown leaves
    // 1 waiting in the seed.
    Weed::seed = 3;
    Weed::Grow();
    EXPECT_EQ(Weed::seed, 1) << "two cells could take a weed";
    EXPECT_EQ(Weed::all.size(), 3u);
    EXPECT_EQ(Played("WeedCreate"), 1) << "one sound per mix window";
    for (int x : {0, 2}) {
        Weed* grown = BlockAt<Weed>(*f, x, 1);
        ASSERT_TRUE(grown);
        EXPECT_EQ(grown->gameObject->name, "New_Weed");
        EXPECT_EQ(grown->slot.get(), f->SlotAt(x, 1));
        // A grown weed starts at 0.82, while one built with the board has scale 1.
        EXPECT_NEAR(grown->transform->localScale.x, 0.82f, 1e-6);
    }
    EXPECT_EQ(Ascii(), Picture(".w .w .w\nS S S"));
    Weed::Grow();
    EXPECT_EQ(Weed::seed, 1) << "no candidates: the seed waits";
}

TEST_F(ElementTest, AWeedGrownInThisStepResistsMatchesButNotABlast) {
    ASSERT_TRUE(f->Build(".w R .\n#  # #"));
    Weed::seed = 1;
    Weed::Grow();
    Engine::Ref<Weed> grown = BlockAt<Weed>(*f, 1, 1);
    ASSERT_TRUE(grown);
    Engine::Ref<Weed> old = BlockAt<Weed>(*f, 0, 1);
    // A number easy to recognise, to see below that the crush records it in lastWeedCrush.
    // Changing it does not end the new weed's immunity, as the next check shows.
    session().swapEvent = 7;
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({2, 1}, true, false);  // a match beside it
    EXPECT_FALSE(grown->destroying) << "immune in the event it was made";
    f->scene.Get<Kestrel::FieldAssistant>()->BlockCrush({1, 1}, false, true);  // a bomb
    EXPECT_TRUE(grown->destroying);
    EXPECT_EQ(Weed::lastWeedCrush, 7);
    EXPECT_EQ(session().score, 100);
    EXPECT_EQ(Played("WeedCrush"), 1);
    EXPECT_TRUE(RunUntilGone(grown));
    EXPECT_FALSE(f->SlotAt(1, 1)->block);
    ASSERT_EQ(Weed::all.size(), 1u);
    // The weed left in the list is the old one at (0, 1): the crushed one took out its own entry
    // and no other.
    EXPECT_EQ(Weed::all[0].get(), old.get());
}
