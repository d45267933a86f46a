/*
 * Builds small boards from letters, moves time on by frames and checks single chips: how they
 * travel, die, animate, teleport and answer questions about matching. Much of this works through
 * the static lists of busy and gravity-blocking chips, which the session consults to decide
 * whether the board is at rest, so a chip left in them would hold up play. Effects unfold over
 * frames, which is why most checks come after running some. A chip that may disappear is held by
 * Engine::Ref, which turns false once its object is destroyed, while raw pointers serve for chips
 * that stay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "game/board/field.h"
#include "game/board/field_assistant.h"
#include "game/board/slot.h"
#include "game/board/slot_gravity.h"
#include "game/pieces/animation_assistant.h"
#include "game/pieces/chip.h"
#include "game/pieces/simple_chip.h"
#include "game/session/session_assistant.h"
#include "tests/board/test_kinds.h"
#include "tests/support/board_fixture.h"

using namespace Kestrel;
using Kestrel::Testing::BoardFixture;

TEST(ChipMotion, DiagonalTravelSnapsEachAxisAndKeepsHalfItsSpeed) {
    BoardFixture f;
    ASSERT_TRUE(f.Build(". . .\n. . .\n. . ."));
    // Made at the top-left cell for the bottom-right one: displaced (-1.4, 1.4).
    Chip* c = f.scene.Get<Kestrel::FieldAssistant>()->GetNewSimpleChip({2, 0}, f.SlotAt(0, 2)->transform->position(), 0);
    ASSERT_TRUE(c);
    const float dt = BoardFixture::kStep;
    float velocity = 0;
    int frames = 0;
    // The frame limit ends the loop if the chip never arrives; the assertion after it then reports
    // that as a failure.
    while (c->transform->localPosition != Engine::Vector3::zero() && frames < 120) {
        f.RunFrames(1);
        ++frames;
        const Engine::Vector3 p = c->transform->localPosition;
        // The offset starts at (-1.4, 1.4), so on the diagonal its two parts add up to 0. Once one
        // axis has snapped to 0, the other may still finish alone.
        EXPECT_TRUE(p.x == 0 || p.y == 0 || std::fabs(p.x + p.y) < 1e-5) << "along the diagonal, frame " << frames;
        if (p != Engine::Vector3::zero()) {
            EXPECT_TRUE(c->busy());
            // Keeps the speed of the last frame still under way, because the frame of arrival
            // already halves it.
            velocity = c->velocity;
        }
    }
    ASSERT_LT(frames, 120);
    EXPECT_FALSE(c->busy());
    EXPECT_FALSE(c->dropping);
    EXPECT_GT(c->movementID, 0);
    // The last step still accelerates by 20 * dt, is capped at 17, and only then is halved: a chip
    // at full speed rests with 8.5.
    EXPECT_NEAR(c->velocity, 0.5f * std::min(velocity + 20 * dt, 17.f), 1e-4) << "halved on arrival";
    const float rested = c->velocity;
    f.RunFrames(1);
    EXPECT_NEAR(c->velocity, rested * (1 - 3 * dt), 1e-5) << "then dies away";
}

TEST(ChipMotion, BusyAndGravityListsHoldEachChipOnce) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R G"));
    Chip* a = f.ChipAt(0, 0);
    Chip* b = f.ChipAt(1, 0);
    a->SetBusy(true);
    a->SetBusy(true);
    b->SetBusy(true);
    EXPECT_EQ(Chip::busyList.size(), 2u);
    // Busy is a state and not a count: one release undoes two settings, and the second release
    // must leave b's entry alone.
    a->SetBusy(false);
    a->SetBusy(false);
    EXPECT_EQ(Chip::busyList.size(), 1u);
    EXPECT_TRUE(Chip::busyList.Contains(b));
    EXPECT_FALSE(f.scene.Get<Kestrel::SessionAssistant>()->CanIWait());
    b->SetGravity(false);
    EXPECT_EQ(Chip::gravityBlockers.size(), 1u);
    // A destroyed chip never holds the board.
    f.world.DestroyImmediate(b->gameObject);
    EXPECT_TRUE(Chip::busyList.empty());
    EXPECT_TRUE(Chip::gravityBlockers.empty());
    EXPECT_TRUE(f.scene.Get<Kestrel::SessionAssistant>()->CanIWait());
    // An empty busy list is not enough; the session also has to be playing before it says the
    // board can wait.
    f.scene.Get<Kestrel::SessionAssistant>()->isPlaying = false;
    EXPECT_FALSE(f.scene.Get<Kestrel::SessionAssistant>()->CanIWait());
}

TEST(ChipDestroy, CollectedChipsCountTheirGoalOthersPlayDeath) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R R"));
    SessionAssistant& s = *f.scene.Get<Kestrel::SessionAssistant>();
    Field& field = *f.scene.Get<Kestrel::FieldAssistant>()->field;
    // One red is still wanted, so the first chip completes the goal and the second finds it
    // complete. That is what sends the two down different paths: collected at once, or a death
    // animation first.
    s.countOfEachTargetCount[0] = 1;
    const int redsBefore = field.chipsCount[0];
    Engine::Ref<Chip> first = f.ChipAt(0, 0);
    Engine::Ref<Chip> second = f.ChipAt(1, 0);

    first->DestroyChip();
    EXPECT_TRUE(first->destroying);
    EXPECT_TRUE(first->busy());
    f.RunSeconds(0.15f);
    EXPECT_FALSE(first) << "collected: it leaves after 0.1 s";
    EXPECT_EQ(s.countOfEachTargetCount[0], 0);
    EXPECT_EQ(field.chipsCount[0], redsBefore - 1);
    EXPECT_FALSE(f.ChipAt(0, 0));

    second->DestroyChip();
    f.RunSeconds(0.15f);
    ASSERT_TRUE(second) << "the goal is complete: it plays its death first";
    EXPECT_TRUE(second->IsPlaying(Chip::ani_death));
    // The dying chip has already given up its cell, so the cell is free while the animation still
    // runs.
    EXPECT_FALSE(second->slot);
    f.RunSeconds(0.35f);
    EXPECT_FALSE(second);
    EXPECT_EQ(s.countOfEachTargetCount[0], 0) << "counters never go below 0";
    EXPECT_TRUE(Chip::busyList.empty());
}

TEST(ChipDestroy, GuardsBlockersTargetsAndQuietHiding) {
    BoardFixture f;
    // The test's own kinds have to be registered before Build, which needs them for the blocker in
    // "Rc".
    BoardTests::RegisterTestKinds(*f.scene.Get<Kestrel::Engine::ContentAssistant>());
    ASSERT_TRUE(f.Build(R"(
        Rc G .
        B  Y .
    )"));
    // The blocker holding the piece takes the hit with force and the piece stays.
    Chip* held = f.ChipAt(0, 1);
    // Cells count from the bottom left, so (0, 1) is the "Rc" in the upper row. The blocker
    // records one hit, with force, and the chip under it is not even marked as dying.
    held->DestroyChip();
    auto* sack = dynamic_cast<BoardTests::TestBlock*>(f.SlotAt(0, 1)->block.get());
    EXPECT_EQ(sack->hits, (std::vector<bool>{true}));
    EXPECT_FALSE(held->destroying);

    Chip* blue = f.ChipAt(0, 0);
    blue->destroyable = false;
    blue->DestroyChip();
    EXPECT_FALSE(blue->destroying);

    // A chip consumed into a bomb flies to the bomb's cell.
    Engine::Ref<Chip> green = f.ChipAt(1, 1);
    // The target is one cell to the right. At 0.3 s the chip must still exist and have moved that
    // way; at 0.45 s it must be gone.
    green->GetComponent<SimpleChip>()->target = f.SlotAt(2, 1);
    green->DestroyChip();
    f.RunSeconds(0.1f + 0.2f);
    ASSERT_TRUE(green);
    EXPECT_GT(green->transform->position().x, f.SlotAt(1, 1)->transform->position().x);
    f.RunSeconds(0.15f);
    EXPECT_FALSE(green);

    // Hiding shrinks the chip away without counting anything.
    f.scene.Get<Kestrel::SessionAssistant>()->countOfEachTargetCount[3] = 5;
    Engine::Ref<Chip> yellow = f.ChipAt(1, 0);
    // The id is set to the colour whose goal was just given 5, so a chip wrongly counted while
    // hiding would lower that number.
    yellow->id = 3;
    yellow->HideChip();
    EXPECT_FALSE(f.ChipAt(1, 0)) << "the cell lets it go at once";
    f.RunFrames(5);
    ASSERT_TRUE(yellow);
    EXPECT_LT(yellow->transform->localScale.x, 0.89f);
    f.RunFrames(12);
    EXPECT_FALSE(yellow);
    EXPECT_EQ(f.scene.Get<Kestrel::SessionAssistant>()->countOfEachTargetCount[3], 5);
}

TEST(ChipDestroy, AChipThatLostItsCellWhileRestingDestroysItself) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R"));
    Engine::Ref<Chip> c = f.ChipAt(0, 0);
    // Takes the chip out of its cell without destroying it. Within two frames the chip itself has
    // to notice that it has no cell and begin its own destruction.
    c->ParentRemove();
    f.RunFrames(2);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->destroying);
    f.RunSeconds(0.5f);
    EXPECT_FALSE(c);
}

TEST(ChipAnimation, PlayStopAndWhatCountsAsPlaying) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R"));
    Chip* c = f.ChipAt(0, 0);
    int warnings = 0;
    // The counting sink is in place for the one Play call and the earlier sink is put back right
    // after it, because the lambda refers to a local variable.
    auto previous = Engine::Log::SetSink([&](Engine::LogLevel level, std::string_view) {
        if (level != Engine::LogLevel::Info) ++warnings;
    });
    c->Play("produce");
    Engine::Log::SetSink(previous);
    EXPECT_EQ(warnings, 0) << "a clip the skeleton lacks is ignored silently";
    EXPECT_FALSE(c->IsPlaying("produce"));
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_FALSE(c->IsPlaying("nothing"));

    c->Play(Chip::ani_death);
    EXPECT_TRUE(c->IsPlaying(Chip::ani_death));
    EXPECT_TRUE(c->IsPlaying());
    f.RunSeconds(0.35f);
    EXPECT_FALSE(c->IsPlaying(Chip::ani_death)) << "one-shot clips end";

    c->Play(Chip::ani_hint, true);
    f.RunSeconds(2.5f);
    EXPECT_TRUE(c->IsPlaying(Chip::ani_hint)) << "looping clips stay marked";

    // A clip cut short by another one has ended too: nothing waits on it for good.
    c->Play(Chip::ani_death);
    c->Stop();
    EXPECT_EQ(c->current_clip, "basic");
    f.RunFrames(2);
    EXPECT_FALSE(c->IsPlaying(Chip::ani_death));

    // Playing the same clip again keeps it marked.
    c->Play(Chip::ani_collect);
    f.RunFrames(3);
    // The end of the first run, cut short here, must not wipe the mark set by the second.
    c->Play(Chip::ani_collect);
    f.RunFrames(3);
    EXPECT_TRUE(c->IsPlaying(Chip::ani_collect));

    // Flashing lasts until the next board event.
    c->Flashing(f.scene.Get<Kestrel::SessionAssistant>()->eventCount);
    EXPECT_EQ(c->current_clip, "hint");
    EXPECT_EQ(c->meshrend->sortingOrder, 20);
    f.RunFrames(10);
    EXPECT_EQ(c->current_clip, "hint");
    f.scene.Get<Kestrel::SessionAssistant>()->EventCounter();
    f.RunFrames(2);
    EXPECT_EQ(c->current_clip, "basic");
}

TEST(ChipQueries, MatchabilityAndPotential) {
    BoardFixture f;
    BoardTests::RegisterTestKinds(*f.scene.Get<Kestrel::Engine::ContentAssistant>());
    ASSERT_TRUE(f.Build(R"(
        .  Gj Bj
        Rc Yk Oj
    )", {.target = FieldTarget::Biscuit | FieldTarget::Color}));
    Chip* green = f.ChipAt(1, 1);
    Chip* blue = f.ChipAt(2, 1);
    EXPECT_TRUE(green->IsMatcheble());
    EXPECT_FALSE(f.ChipAt(0, 0)->IsMatcheble()) << "held by a blocker that locks it";
    green->id = Chip::uncoloredId;
    EXPECT_FALSE(green->IsMatcheble());
    // The universal colour matches without counting as coloured, so IsMatcheble and IsColored are
    // not interchangeable.
    green->id = Chip::universalColorId;
    EXPECT_TRUE(green->IsMatcheble());
    EXPECT_FALSE(green->IsColored());
    green->id = 3;

    // While anything moves, a chip next to an empty cell that something can still fall into
    // does not count; it does once the cell is filled.
    blue->SetBusy(true);
    // The empty cell left of the green chip. With `shadow` off something can still fall into it,
    // so green does not count while blue is busy; with `shadow` on nothing can, and green counts
    // although blue still moves.
    f.SlotAt(0, 1)->slotGravity->shadow = false;
    EXPECT_FALSE(green->IsMatcheble());
    f.SlotAt(0, 1)->slotGravity->shadow = true;
    EXPECT_TRUE(green->IsMatcheble());
    blue->SetBusy(false);

    // A plain chip alone is worth 2; its own jelly 100, each jelly beside it 20, each blocker
    // beside it 20, and an open colour goal 10.
    EXPECT_EQ(blue->GetPotencial(), 2 + 100 + 20 + 20);
    EXPECT_EQ(green->GetPotencial(), 2 + 100 + 20 + 20);
    f.scene.Get<Kestrel::SessionAssistant>()->countOfEachTargetCount[4] = 3;
    EXPECT_EQ(blue->GetPotencial(), 2 + 100 + 20 + 20 + 10);
    EXPECT_EQ(blue->GetPotencial(7), 1);
    std::vector<Chip*> stack;
    EXPECT_EQ(blue->GetDangeredChips(stack), (std::vector<Chip*>{blue}));
    EXPECT_EQ(blue->GetDangeredChips(stack).size(), 1u);
}

TEST(ChipTeleport, RefusedForDyingChipsAndTakenTargetsAndSurvivesDeath) {
    BoardFixture f;
    ASSERT_TRUE(f.Build("R G .\nB O ."));
    AnimationAssistant& aa = *f.scene.Get<Kestrel::AnimationAssistant>();
    Chip* red = f.ChipAt(0, 1);
    aa.TeleportChip(red, f.SlotAt(1, 1));
    EXPECT_EQ(red->slot.get(), f.SlotAt(0, 1)) << "the target holds a chip";
    // Only the flag is set, by hand, so the refusal is tested without a real destruction running;
    // it is cleared again below.
    red->destroying = true;
    aa.TeleportChip(red, f.SlotAt(2, 1));
    EXPECT_EQ(red->slot.get(), f.SlotAt(0, 1));
    red->destroying = false;

    Engine::Ref<Chip> green = f.ChipAt(1, 1);
    aa.TeleportChip(green, f.SlotAt(2, 0));
    EXPECT_EQ(green->slot.get(), f.SlotAt(2, 0));
    EXPECT_TRUE(green->busy());
    // The chip already belongs to the new cell, but the teleport is still under way. One frame
    // gets it going, then the object is destroyed in the middle, and the frames after that must
    // neither touch the dead chip nor leave it in the busy list.
    f.RunFrames(1);
    f.world.DestroyImmediate(green->gameObject);
    f.RunFrames(5);
    EXPECT_TRUE(Chip::busyList.empty());
}
