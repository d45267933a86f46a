/*
 * Checks tweens, easing curves, skeleton tracks and panel clips. The tween and skeleton tests
 * advance a fresh World in fixed sixtieths of a second and read the animated state between steps,
 * so durations are counted in frames: 0.5 s is 30 steps. Easing curves and panel clips are
 * evaluated directly, without ticks. The time scale and the skeleton registry outlive a single
 * World, so the tests that change them reset them before they end.
 */
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/skeleton_animation.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/world.h"

using namespace Kestrel::Engine;

namespace {
constexpr float kStep = 1.f / 60.f;
void Step(World& w, int frames) {
    for (int i = 0; i < frames; ++i) w.Tick(kStep);
}
}  // namespace

TEST(Tweens, MoveWithEaseReachesTargetAndCompletes) {
    World world;
    Transform* t = world.CreateGameObject("t")->transform;
    int completed = 0;
    auto tw = DOMove(t, {6, 0, 0}, 0.5f);
    tw->SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    // 15 frames are 0.25 s, half the duration, so linear easing puts x at half of 6.
    Step(world, 15);
    EXPECT_NEAR(t->position().x, 3, 1e-3);
    Step(world, 15);
    EXPECT_NEAR(t->position().x, 6, 1e-5);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tw->IsActive());
}

TEST(Tweens, DelayUnscaledAndKillOnTargetDeath) {
    World world;
    Transform* a = world.CreateGameObject("a")->transform;
    Transform* b = world.CreateGameObject("b")->transform;
    auto ta = DOScale(a, 2.f, 0.1f);
    // Delay and duration add up to 0.2 s, the 12 frames stepped below, and SetUpdate(true) lets
    // them pass while the time scale is 0.
    ta->SetUpdate(true).SetDelay(0.1f).SetEase(Ease::Linear);
    auto tb = DOLocalMove(b, {1, 1, 0}, 1.f);
    Time::timeScale = 0;
    Step(world, 12);
    EXPECT_NEAR(a->localScale.x, 2, 1e-5);  // real time runs on
    EXPECT_EQ(b->localPosition, Vector3(0, 0, 0));
    // The scale is static: left at 0 it would freeze scaled tweens in later tests.
    Time::timeScale = 1;
    // Losing its target ends a tween early: it turns inactive but does not count as complete.
    world.Destroy(b->gameObject);
    Step(world, 2);
    EXPECT_FALSE(tb->IsActive());
    EXPECT_FALSE(tb->IsComplete());
}

TEST(Tweens, SequenceRunsStepsInOrderWithCallbacks) {
    World world;
    Transform* t = world.CreateGameObject("t")->transform;
    std::vector<std::string> ev;
    auto seq = Tweens::NewSequence();
    auto m = DOMove(t, {1, 0, 0}, 0.2f);
    m->SetEase(Ease::Linear);
    auto s = DOScale(t, 3.f, 0.2f);
    s->SetEase(Ease::Linear);
    // The callback sits between two tweens of 12 frames each, so "middle" is recorded while the
    // scale is still 1, and "end" comes with the scale at 3.
    seq->Append(m).AppendCallback([&] { ev.push_back("middle"); }).Append(s).OnComplete([&] { ev.push_back("end"); });
    Step(world, 12);
    EXPECT_NEAR(t->position().x, 1, 1e-4);
    EXPECT_NEAR(t->localScale.x, 1, 1e-4);
    EXPECT_EQ(ev, std::vector<std::string>{"middle"});
    Step(world, 12);
    EXPECT_NEAR(t->localScale.x, 3, 1e-4);
    EXPECT_EQ(ev, (std::vector<std::string>{"middle", "end"}));
}

TEST(Tweens, PunchReturnsToRestAndYoyoLoops) {
    World world;
    Transform* t = world.CreateGameObject("t")->transform;
    auto p = DOPunchScale(t, {0.5f, 0.5f, 0}, 0.5f);
    Step(world, 5);
    EXPECT_NE(t->localScale.x, 1.f);
    Step(world, 30);
    EXPECT_NEAR(t->localScale.x, 1, 1e-5);

    Transform* y = world.CreateGameObject("y")->transform;
    auto yo = DOLocalMove(y, {0, 1, 0}, 0.5f);
    // Two yoyo loops are one trip out and one back: y is 1 after 30 frames and 0 after 60.
    yo->SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    Step(world, 30);
    EXPECT_NEAR(y->localPosition.y, 1, 1e-3);
    Step(world, 30);
    EXPECT_NEAR(y->localPosition.y, 0, 1e-3);
    EXPECT_TRUE(yo->IsComplete());
}

TEST(Easing, NamedCurvesHitTheirEnds) {
    // The loop stops at InOutBounce, so a curve placed after it in the enum would go untested.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-4) << EaseName(e);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-4) << EaseName(e);
        Ease parsed;
        ASSERT_TRUE(ParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    Ease e;
    EXPECT_TRUE(ParseEase("inoutquart", e));
    EXPECT_EQ(e, Ease::InOutQuart);
    EXPECT_FALSE(ParseEase("wobbly", e));
    // The first half of this curve is 2 * t * t, here 2 * 0.0625.
    EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-6);
}

TEST(Skeleton, TracksLoopQueueAndComplete) {
    World world;
    SkeletonData::Register({"chip", {{"drop", 0.25f, ClipEffect::Squash}, {"hint", 0.5f, ClipEffect::Pulse}, {"death", 0.2f, ClipEffect::Shrink}}, {"basic"}});
    auto* anim = world.CreateGameObject("c")->AddComponent<SkeletonAnimation>();
    anim->skeletonName = "chip";
    EXPECT_EQ(anim->AnimationNames(), (std::vector<std::string>{"drop", "hint", "death"}));
    int cycles = 0;
    anim->onComplete.AddListener([&](TrackEntry& e) {
        if (e.animation == "hint") ++cycles;
    });
    auto hint = anim->SetAnimation(0, "hint", true);
    ASSERT_TRUE(hint);
    // Two cycles of 0.5 s take 60 frames; the extra one leaves room for rounding in the summed
    // steps.
    Step(world, 61);
    EXPECT_EQ(cycles, 2);
    EXPECT_FALSE(hint->IsComplete());

    auto drop = anim->SetAnimation(0, "drop", false);
    auto death = anim->AddAnimation(0, "death", false);
    Step(world, 16);
    EXPECT_TRUE(drop->IsComplete());
    Step(world, 1);
    EXPECT_EQ(anim->GetCurrent(0), death);
    Step(world, 13);
    EXPECT_TRUE(death->IsComplete());
    EXPECT_LT(anim->SamplePose().scale.x, 0.05f);  // death shrinks to nothing
    EXPECT_EQ(anim->SetAnimation(0, "fly", false), nullptr);
    SkeletonData::ClearRegistry();
}

TEST(ClipAnimationTest, SamplesRelativeToTheRestingLayout) {
    World world;
    GameObject* panel = world.CreateUIObject("panel");
    auto* clip = panel->AddComponent<ClipAnimation>();
    clip->clips = {{"show", 0.4f, PanelEffect::Scale, false}, {"hide", 0.4f, PanelEffect::Scale, true}};
    clip->Sample("show", 0.2f);
    EXPECT_NEAR(panel->transform->localScale.x, 0.5f, 1e-5);
    // Reaching 1, not half of it, shows that a sample does not build on the scale the previous one
    // left.
    clip->Sample("show", 0.4f);
    EXPECT_NEAR(panel->transform->localScale.x, 1, 1e-5);
    // The last field of this clip is true, which runs the effect backwards, so it ends at 0.
    clip->Sample("hide", 0.4f);
    EXPECT_NEAR(panel->transform->localScale.x, 0, 1e-5);
    EXPECT_FLOAT_EQ(clip->Length("hide"), 0.4f);
    EXPECT_FLOAT_EQ(clip->Length("none"), 0);
}
