#pragma once
// Paces the window's frames to a target rate by the time they really take. Vertical sync is not
// trusted to do it: software GL ignores it and some drivers return from a present at once, so a
// frame that ends early sleeps off the rest of its time whatever the driver claims. Frames are
// scheduled one period after the other rather than one period after each wake-up, so sleeping a
// little too long does not lower the rate; a frame that ends late starts the next at once and
// the schedule starts again from there (no burst of frames to catch up).
//
// Times are seconds on any steady clock; the pacer never reads a clock itself.
namespace Kestrel::Platform {

class FramePacer {
public:
    // The platform's own rate, for a target of 0 or less.
    static constexpr int kDefaultRate = 60;

    // Frames a second (0 or less: the platform's own rate); takes effect at once.
    void SetTargetRate(int framesPerSecond);
    int targetRate() const { return rate_; }
    double period() const { return 1.0 / double(rate_); }

    // A frame starts at `now`: returns the time since the last frame started (0 for the first,
    // and for the first after Restart).
    double BeginFrame(double now);
    // The frame's work, its present included, ended at `now`: the seconds to sleep before the
    // next frame starts (0 when the frame ran late).
    double EndFrame(double now);
    // After a time without frames (the window was minimised): the next frame starts a fresh
    // schedule and counts none of that time as frame time.
    void Restart() { started_ = false; }

private:
    int rate_ = kDefaultRate;
    bool started_ = false;
    double lastStart_ = 0;  // when the current frame really started
    double slot_ = 0;       // when it was due to start
    double nextSlot_ = 0;   // when the next frame is due
};

}  // namespace Kestrel::Platform
