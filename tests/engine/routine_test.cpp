/*
 * Drives coroutines one World::Tick at a time and checks on which frame they resume, end or are
 * stopped. The routines speak through a Log component, which stamps a message with
 * Time::frameCount and appends it to the fixture's events; SetUp joins the two before a test can
 * start anything. A test starts routines with StartCoroutine, advances with Run and compares the
 * events, which checks order and frame together. What runs inside the starting call of a new world
 * is stamped 0, and the first tick is frame 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace Kestrel::Engine;

namespace {
constexpr float kStep = 1.f / 60.f;

// The out pointer is used unchecked, so it must be set before the first Say.
struct Log : Component {
    std::vector<std::string>* out = nullptr;
    void Say(const std::string& s) { out->push_back(s + "@" + std::to_string(Time::frameCount)); }
};

// At 60 ticks a second a wait of 0.5 s takes 30 frames, so the three end on frame 90.
Routine ThreeHalfSeconds(Log* l) {
    for (int i = 0; i < 3; ++i) co_await WaitForSeconds(0.5f);
    l->Say("done");
}

Routine NoWait(Log* l) {
    l->Say("ran");
    // Without a co_return or co_await this would not be a coroutine at all.
    co_return;
}

Routine UntilFirstWait(Log* l) {
    l->Say("before");
    co_await NextFrame{};
    l->Say("after");
}

// With frames = 0 the loop is skipped and the child ends without ever suspending.
Routine Child(Log* l, int frames) {
    l->Say("child-start");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    l->Say("child-end");
}

Routine Parent(Log* l) {
    l->Say("parent-start");
    co_await Child(l, 2);
    l->Say("parent-after-child");
    co_await Child(l, 0);  // finishes inside the await: no frame passes
    l->Say("parent-end");
}

Routine WaitScaled(Log* l) {
    co_await WaitForSeconds(0.1f);
    l->Say("scaled");
}
Routine WaitReal(Log* l) {
    co_await WaitForSecondsRealtime(0.1f);
    l->Say("real");
}

Routine Forever(Log* l) {
    while (true) {
        co_await NextFrame{};
        l->Say("tick");
    }
}

Routine AwaitHandle(Log* l, RoutineHandle h) {
    co_await h;
    l->Say("resumed");
}

// The destructor reports when the coroutine frame holding this local is destroyed, which the
// endless loop in WithLocal never brings about by itself.
struct Guard {
    std::vector<std::string>* out;
    ~Guard() { out->push_back("local destroyed"); }
};
Routine WithLocal(std::vector<std::string>* out) {
    Guard g{out};
    while (true) co_await NextFrame{};
}

Routine EndOfFrame(Log* l) {
    co_await WaitForEndOfFrame{};
    l->Say("eof");
}

struct EofProbe : Component {
    std::vector<std::string>* out = nullptr;
    void LateUpdate() override { out->push_back("late@" + std::to_string(Time::frameCount)); }
};

class RoutineTest : public ::testing::Test {
protected:
    World world;
    std::vector<std::string> events;
    Log* log = nullptr;
    void SetUp() override {
        log = world.CreateGameObject("logger")->AddComponent<Log>();
        log->out = &events;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Tick(kStep);
    }
};
}  // namespace

TEST_F(RoutineTest, ThreeHalfSecondWaitsEndAfterNinetyFrames) {
    log->StartCoroutine(ThreeHalfSeconds(log));
    // One frame short of the 90 shows that the waits do not end early.
    Run(89);
    EXPECT_TRUE(events.empty());
    Run(1);
    EXPECT_EQ(events, std::vector<std::string>{"done@90"});
}

TEST_F(RoutineTest, StartRunsUpToTheFirstWaitInsideTheCall) {
    RoutineHandle a = log->StartCoroutine(NoWait(log));
    EXPECT_TRUE(a.done());
    RoutineHandle b = log->StartCoroutine(UntilFirstWait(log));
    EXPECT_FALSE(b.done());
    EXPECT_EQ(events, (std::vector<std::string>{"ran@0", "before@0"}));
    Run(1);
    EXPECT_EQ(events.back(), "after@1");
    EXPECT_TRUE(b.done());
}

TEST_F(RoutineTest, NestedRoutinesRunInOrder) {
    log->StartCoroutine(Parent(log));
    // The first child waits for frames 1 and 2; the second has no waits, so it and the rest of the
    // parent run within frame 2. The third tick shows that nothing follows.
    Run(3);
    EXPECT_EQ(events, (std::vector<std::string>{"parent-start@0", "child-start@0", "child-end@2",
                                                "parent-after-child@2", "child-start@2", "child-end@2",
                                                "parent-end@2"}));
}

TEST_F(RoutineTest, ScaledWaitFreezesWithTimeScaleZeroRealtimeDoesNot) {
    log->StartCoroutine(WaitScaled(log));
    log->StartCoroutine(WaitReal(log));
    Time::timeScale = 0;
    // The real-time wait of 0.1 s ends after 6 frames. The scaled one gains nothing in these 30
    // and still needs its 6 afterwards, hence frame 36.
    Run(30);
    EXPECT_EQ(events, std::vector<std::string>{"real@6"});
    Time::timeScale = 1;
    Run(6);
    EXPECT_EQ(events.back(), "scaled@36");
}

TEST_F(RoutineTest, DeactivatingStopsRoutinesAndDestroysTheirFrames) {
    std::vector<std::string> out;
    log->StartCoroutine(Forever(log));
    log->StartCoroutine(WithLocal(&out));
    Run(2);
    log->gameObject->SetActive(false);
    // Checked before another tick: the frames are destroyed inside SetActive itself.
    EXPECT_EQ(out, std::vector<std::string>{"local destroyed"});
    Run(2);
    EXPECT_EQ(events.size(), 2u);
    log->gameObject->SetActive(true);
    Run(2);
    EXPECT_EQ(events.size(), 2u);  // routines do not come back on reactivation
}

TEST_F(RoutineTest, DisablingAComponentKeepsItsRoutines) {
    log->StartCoroutine(Forever(log));
    // Only the component is switched off here while its object stays active, and that is not
    // enough to stop a routine.
    log->SetEnabled(false);
    Run(3);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(RoutineTest, AwaitingARoutineWhoseOwnerDiesResumes) {
    auto* other = world.CreateGameObject("other")->AddComponent<Log>();
    other->out = &events;
    RoutineHandle h = other->StartCoroutine(Forever(other));
    log->StartCoroutine(AwaitHandle(log, h));
    Run(1);
    // Destruction is deferred to the end of frame 2, so the awaiter can resume on frame 3 at the
    // earliest. The other Log must not be used after that.
    world.Destroy(other->gameObject);
    Run(1);  // destroyed at the end of this frame
    Run(1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "resumed@3");
}

TEST_F(RoutineTest, StoppedRoutineResumesItsAwaiter) {
    RoutineHandle h = log->StartCoroutine(Forever(log));
    log->StartCoroutine(AwaitHandle(log, h));
    Run(1);
    // The stop falls between two ticks, and the awaiter is resumed by the next tick, not inside
    // this call: the stamp is 2, not 1.
    log->StopCoroutine(h);
    Run(1);
    EXPECT_EQ(events, (std::vector<std::string>{"tick@1", "resumed@2"}));
}

TEST_F(RoutineTest, StopAllFromInsideARoutineEndsItAtItsNextWait) {
    struct Stopper : Component {
        int after = 0;
        static Routine Body(Stopper* s) {
            s->StopAllCoroutines();
            ++s->after;  // still runs: the frame goes when it next waits
            co_await NextFrame{};
            ++s->after;
        }
    };
    auto* s = world.CreateGameObject("s")->AddComponent<Stopper>();
    RoutineHandle h = s->StartCoroutine(Stopper::Body(s));
    // The start call already ran the body up to its first wait, where the stopped routine ended.
    // The second increment is therefore never reached.
    EXPECT_TRUE(h.done());
    Run(2);
    EXPECT_EQ(s->after, 1);
}

TEST_F(RoutineTest, EndOfFrameWaitsRunAfterLateUpdate) {
    auto* probe = world.CreateGameObject("probe")->AddComponent<EofProbe>();
    probe->out = &events;
    Run(1);
    log->StartCoroutine(EndOfFrame(log));  // outside a frame: the end of the next one
    Run(1);
    EXPECT_EQ(events, (std::vector<std::string>{"late@1", "late@2", "eof@2"}));
}

TEST_F(RoutineTest, RoutinesOnInactiveObjectsDoNotStart) {
    log->gameObject->SetActive(false);
    RoutineHandle h = log->StartCoroutine(UntilFirstWait(log));
    EXPECT_TRUE(h.done());
    EXPECT_TRUE(events.empty());
}

TEST_F(RoutineTest, WaitUntilAndWhile) {
    bool flag = false;
    struct R {
        static Routine Until(Log* l, bool* f) {
            // The condition captures a pointer, so it sees later changes to the caller's flag; the
            // flag has to outlive the wait.
            co_await WaitUntil([f] { return *f; });
            l->Say("until");
        }
        static Routine While(Log* l, bool* f) {
            co_await WaitWhile([f] { return !*f; });
            l->Say("while");
        }
    };
    log->StartCoroutine(R::Until(log, &flag));
    log->StartCoroutine(R::While(log, &flag));
    Run(5);
    EXPECT_TRUE(events.empty());
    flag = true;
    Run(1);
    EXPECT_EQ(events, (std::vector<std::string>{"until@6", "while@6"}));
}
