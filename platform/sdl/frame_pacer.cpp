#include "platform/sdl/frame_pacer.h"

#include <algorithm>

namespace Kestrel::Platform {

void FramePacer::SetTargetRate(int framesPerSecond) { rate_ = framesPerSecond > 0 ? framesPerSecond : kDefaultRate; }

double FramePacer::BeginFrame(double now) {
    if (!started_) {
        started_ = true;
        lastStart_ = slot_ = now;
        return 0;
    }
    const double dt = std::max(0.0, now - lastStart_);
    lastStart_ = now;
    // Woken a whole period after the frame was due (the sleep was not the pacer's): the
    // schedule starts again from now rather than hurrying to catch up.
    slot_ = now - nextSlot_ > period() ? now : nextSlot_;
    return dt;
}

double FramePacer::EndFrame(double now) {
    const double due = slot_ + period();
    if (now < due) {
        nextSlot_ = due;
        return due - now;
    }
    nextSlot_ = now;
    return 0;
}

}  // namespace Kestrel::Platform
