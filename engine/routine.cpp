/*
 * Runs coroutines by polling. Each awaitable writes what it waits for into the promise's
 * WaitState, and Step resumes the coroutine once Ready finds that wait over. MakeRoot takes over a
 * routine, RunFirst runs it to its first wait, and StepRoot then advances it pass by pass until it
 * finishes. While a root executes, running is set, so a Kill from inside is put off until control
 * is back here.
 */
#include "engine/routine.h"

#include <exception>
#include <string>

#include "engine/log.h"
#include "engine/time.h"

namespace Kestrel::Engine {
namespace detail {
namespace {
// Slack for rounding in the clock, so a timed wait due on this frame does not slip to the next.
constexpr double kTimeEpsilon = 1e-6;

// Asking for frame > w.frame makes these waits last at least until the next frame, even for zero
// seconds. A Handle wait has no such test and may end in either pass.
bool Ready(WaitState& w, Pass pass) {
    const uint64_t frame = Time::frameCount;
    switch (w.kind) {
        case WaitKind::None: return pass == Pass::Main;
        case WaitKind::NextFrame: return pass == Pass::Main && frame > w.frame;
        case WaitKind::Seconds:
            return pass == Pass::Main && frame > w.frame && Time::timeAsDouble + kTimeEpsilon >= w.until;
        case WaitKind::SecondsRealtime:
            return pass == Pass::Main && frame > w.frame && Time::unscaledTimeAsDouble + kTimeEpsilon >= w.until;
        // An empty predicate never ends this wait, whereas in the While case it ends it on the
        // next frame.
        case WaitKind::Until: return pass == Pass::Main && frame > w.frame && w.predicate && w.predicate();
        case WaitKind::While: return pass == Pass::Main && frame > w.frame && !(w.predicate && w.predicate());
        case WaitKind::EndOfFrame:
            if (pass == Pass::EndOfFrame && frame >= w.frame) return true;
            // Raised again at each poll that comes too early, so the flag stays set while a
            // routine still waits.
            FramePhase::endOfFrameWaits = true;
            return false;
        case WaitKind::Handle: return !w.handle || w.handle->finished;
        case WaitKind::Child: return false;
    }
    return false;
}

// Back to no wait before resuming. The predicate and the awaited handle go now, as a fresh
// WaitState would drop them; most waits hold neither, so those are only touched when set.
void ClearWait(WaitState& w) {
    w.kind = WaitKind::None;
    w.frame = 0;
    w.until = 0;
    if (w.predicate) w.predicate = nullptr;
    if (w.handle) w.handle.reset();
}

// Steps one coroutine (and, first, the child it awaits). Returns true when it has finished.
bool Step(Routine::Handle h, Pass pass) {
    auto& p = h.promise();
    if (p.wait.kind == WaitKind::Child) {
        if (!Step(p.child, pass)) return false;
        // The parent's awaiter owns the child frame and destroys it once the parent resumes, so
        // this handle must not outlive that.
        p.child = {};
        ClearWait(p.wait);
        h.resume();
        return h.done();
    }
    if (!Ready(p.wait, pass)) return false;
    // Has to come before the resume, since the next co_await writes a new wait into the same
    // place.
    ClearWait(p.wait);
    h.resume();
    return h.done();
}

void Finish(RoutineCore& core) {
    core.finished = true;
    core.killRequested = false;
    // The handle is emptied before the frame is destroyed, so a Kill from a local's destructor
    // finds the core finished and nothing is destroyed twice.
    if (auto h = std::exchange(core.h, {})) h.destroy();
}
}  // namespace

RoutineCore::~RoutineCore() {
    if (h && !running) h.destroy();
}

void RoutineCore::Kill() {
    if (finished) return;
    if (running) {
        // RunFirst or StepRoot acts on this when the resume returns.
        killRequested = true;
        return;
    }
    Finish(*this);
}

CoreRef MakeRoot(Component* owner, Routine routine) {
    CoreRef core(new RoutineCore);
    core->owner = owner;
    // The core now owns the frame, so the Routine's destructor leaves it alone. An empty routine
    // counts as finished at once.
    core->h = routine.release();
    if (!core->h) core->finished = true;
    return core;
}

void RunFirst(RoutineCore& core) {
    if (core.finished) return;
    core.running = true;
    core.h.resume();
    core.running = false;
    if (core.killRequested || core.h.done()) Finish(core);
}

// The caller must hold a CoreRef throughout, because core is read after code that may drop other
// references.
bool StepRoot(RoutineCore& core, Pass pass) {
    if (core.finished) return true;
    core.running = true;
    bool done = Step(core.h, pass);
    core.running = false;
    if (done || core.killRequested) Finish(core);
    return core.finished;
}
}  // namespace detail

// Rethrows to learn the type, logs it and returns, so the routine ends as done and an awaiting
// parent carries on.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

bool Routine::ChildAwaiter::await_ready() { return !child.valid() || child.done(); }

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    Handle ch = child.h_;
    ch.resume();
    // A child that ended without waiting lets the parent go on without suspending.
    if (ch.done()) return false;
    parent.promise().child = ch;
    parent.promise().wait.kind = detail::WaitKind::Child;
    return true;
}


bool RoutineHandle::done() const { return !core_ || core_->finished; }

void RoutineHandle::Stop() {
    if (core_) core_->Kill();
}

void RoutineHandle::await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    w.kind = detail::WaitKind::Handle;
    w.frame = Time::frameCount;
    // Sharing the core keeps its finished flag readable after other handles are gone.
    w.handle = core_;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w.kind = detail::WaitKind::Seconds;
    w.frame = Time::frameCount;
    // Started at time 10 with 0.5 seconds, the wait ends on the first later frame at about 10.5 or
    // beyond.
    w.until = Time::timeAsDouble + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w.kind = detail::WaitKind::SecondsRealtime;
    w.frame = Time::frameCount;
    w.until = Time::unscaledTimeAsDouble + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    w.kind = detail::WaitKind::Until;
    w.frame = Time::frameCount;
    // Moved out, so a WaitUntil object serves for one await.
    w.predicate = std::move(predicate);
}

void WaitWhile::await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    w.kind = detail::WaitKind::While;
    w.frame = Time::frameCount;
    w.predicate = std::move(predicate);
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    auto& w = h.promise().wait;
    w.kind = detail::WaitKind::EndOfFrame;
    // Begun in frame 40 before the end-of-frame pass, the wait ends in frame 40; begun during that
    // pass, it ends in 41, so a loop on this wait resumes once per frame.
    bool thisFrame = detail::FramePhase::inTick && !detail::FramePhase::endOfFramePassStarted;
    w.frame = thisFrame ? Time::frameCount : Time::frameCount + 1;
    detail::FramePhase::endOfFrameWaits = true;
}

}  // namespace Kestrel::Engine
