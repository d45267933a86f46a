// Frame pacing on a simulated clock: every frame's work, present included, takes what the case
// says; the pacer answers how long to sleep, and the sleep may run over.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/sdl/frame_pacer.h"

using Kestrel::Platform::FramePacer;

namespace {
struct Timeline {
    std::vector<double> starts, sleeps, deltas;
};

// `work(k)` is frame k's time from its start to the end of its present; `overshoot` is added to
// every sleep, as an operating system's timer does.
Timeline Simulate(FramePacer& pacer, int frames, const std::function<double(int)>& work, double overshoot = 0) {
    Timeline r;
    double now = 100;
    for (int k = 0; k < frames; ++k) {
        r.starts.push_back(now);
        r.deltas.push_back(pacer.BeginFrame(now));
        now += work(k);
        const double sleep = pacer.EndFrame(now);
        r.sleeps.push_back(sleep);
        if (sleep > 0) now += sleep + overshoot;
    }
    return r;
}
}  // namespace

TEST(FramePacer, APresentThatReturnsAtOnceSleepsOffTheRestOfTheFrame) {
    struct Case {
        int rate;
        double work;       // per frame
        double expected;   // frame period the run settles to
        double sleep;      // per frame
    };
    const Case cases[] = {
        {60, 0.0005, 1.0 / 60, 1.0 / 60 - 0.0005},   // software GL ignoring vsync: returns at once
        {60, 0.004, 1.0 / 60, 1.0 / 60 - 0.004},
        {30, 0.004, 1.0 / 30, 1.0 / 30 - 0.004},      // the battery setting
        {60, 0.025, 0.025, 0},                        // slower than the target: no sleep at all
        {0, 0.001, 1.0 / 60, 1.0 / 60 - 0.001},       // no target: the platform's rate
        {-5, 0.001, 1.0 / 60, 1.0 / 60 - 0.001},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        pacer.SetTargetRate(c.rate);
        const Timeline r = Simulate(pacer, 120, [&](int) { return c.work; });
        for (size_t k = 1; k < r.starts.size(); ++k) {
            EXPECT_NEAR(r.starts[k] - r.starts[k - 1], c.expected, 1e-9) << "rate " << c.rate << " frame " << k;
            EXPECT_NEAR(r.deltas[k], c.expected, 1e-9) << "rate " << c.rate << " frame " << k;
        }
        EXPECT_NEAR(r.sleeps[5], c.sleep, 1e-9) << "rate " << c.rate;
    }
}

TEST(FramePacer, SleepsThatRunOverDoNotLowerTheRate) {
    FramePacer pacer;
    // Each sleep wakes 0.3 ms late; the schedule, not the wake-up, sets the next frame's time.
    const Timeline r = Simulate(pacer, 601, [](int) { return 0.003; }, 0.0003);
    EXPECT_NEAR(r.starts.back() - r.starts.front(), 10.0, 0.001) << "600 frames at 60 a second";
    for (double s : r.sleeps) EXPECT_GT(s, 0.01);
}

TEST(FramePacer, ALateFrameStartsTheNextAtOnceWithoutABurstToCatchUp) {
    FramePacer pacer;
    // Frame 10 stalls for a fifth of a second; the rest take 2 ms.
    const Timeline r = Simulate(pacer, 40, [](int k) { return k == 10 ? 0.2 : 0.002; });
    EXPECT_EQ(r.sleeps[10], 0);
    EXPECT_NEAR(r.deltas[11], 0.2, 1e-9);
    for (size_t k = 12; k < r.starts.size(); ++k) EXPECT_NEAR(r.starts[k] - r.starts[k - 1], 1.0 / 60, 1e-9) << k;
}

TEST(FramePacer, ARateChangeAndARestartTakeEffectAtOnce) {
    FramePacer pacer;
    Timeline r = Simulate(pacer, 10, [](int) { return 0.001; });
    pacer.SetTargetRate(30);
    double now = r.starts.back() + 1.0 / 60;
    EXPECT_NEAR(pacer.BeginFrame(now), 1.0 / 60, 1e-9);
    EXPECT_NEAR(pacer.EndFrame(now + 0.001), 1.0 / 30 - 0.001, 1e-9);
    // A minimised window ran no frames for a minute: that minute is no frame's time.
    pacer.Restart();
    now += 60;
    EXPECT_EQ(pacer.BeginFrame(now), 0);
    EXPECT_NEAR(pacer.EndFrame(now + 0.001), 1.0 / 30 - 0.001, 1e-9);
}
