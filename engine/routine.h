#pragma once
// Cooperative routines as C++20 coroutines.
//
// A routine is polled, never transferred to: every root routine belongs to a component, the
// frame loop steps each owner's routines once per tick in creation order, and a routine waiting
// on a nested routine steps that child itself. Stack depth is therefore bounded by the nesting
// depth of awaits, not by how long a routine runs.
//
// g++ 12 rules that keep routines safe: a coroutine takes no reference parameters, a coroutine
// lambda captures nothing, a capturing lambda is bound to a named local before an awaitable is
// built from it, and nothing is awaited inside a braced initializer.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/time.h"

namespace Kestrel::Engine {

class Component;
class Routine;

namespace detail {
enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, Until, While, EndOfFrame, Handle, Child };
struct RoutineCore;

// Shared ownership of a root routine's state. Routines live on the main thread only, so the
// count is a plain integer: the frame loop takes a reference for every routine it steps.
class CoreRef {
public:
    CoreRef() = default;
    CoreRef(std::nullptr_t) {}  // NOLINT
    // Adopts a core that nothing owns yet.
    explicit CoreRef(RoutineCore* p);
    CoreRef(const CoreRef& o);
    CoreRef(CoreRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    CoreRef& operator=(const CoreRef& o);
    CoreRef& operator=(CoreRef&& o) noexcept;
    ~CoreRef() { reset(); }

    void reset();
    RoutineCore* get() const { return p_; }
    RoutineCore* operator->() const { return p_; }
    RoutineCore& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const CoreRef& o) const { return p_ == o.p_; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

private:
    RoutineCore* p_ = nullptr;
};

struct WaitState {
    WaitKind kind = WaitKind::None;
    uint64_t frame = 0;      // frame in which the wait began
    double until = 0;        // target time of timed waits
    std::function<bool()> predicate;
    CoreRef handle;
};

enum class Pass : uint8_t { Main, EndOfFrame };
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::WaitState wait;
        std::coroutine_handle<promise_type> child;  // nested routine being awaited (owned by the awaiter)

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle release() { return std::exchange(h_, {}); }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

    // `co_await SomeRoutine()` inside a routine runs the child at once up to its first wait and
    // resumes the parent when the child finishes.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    friend struct ChildAwaiter;
    Handle h_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready();
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

// A root routine started on a component. Awaitable; stoppable; outlives its routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(detail::CoreRef core) : core_(std::move(core)) {}
    // True once the routine has ended, was stopped, or its owner is gone.
    bool done() const;
    void Stop();
    explicit operator bool() const { return core_ != nullptr; }
    const detail::CoreRef& core() const { return core_; }

    bool await_ready() const { return done(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}

private:
    detail::CoreRef core_;
};

// ---- awaitables -------------------------------------------------------------------------------
// Inline: most routines wait a frame at a time, every frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& w = h.promise().wait;
        w.kind = detail::WaitKind::NextFrame;
        w.frame = Time::frameCount;
    }
    void await_resume() const noexcept {}
};

// Scaled game time: frozen while Time::timeScale is 0.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first later frame in which the predicate holds.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes after rendering, at the end of the current frame (of the next one when started
// outside a frame).
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

namespace detail {
struct RoutineCore {
    Routine::Handle h;
    Component* owner = nullptr;
    bool finished = false;
    bool running = false;
    bool killRequested = false;
    uint32_t refs = 0;  // CoreRefs that share it
    ~RoutineCore();
    // Destroys the coroutine frame (running its locals' destructors) unless it is executing,
    // in which case the frame goes as soon as it next suspends.
    void Kill();
};

inline CoreRef::CoreRef(RoutineCore* p) : p_(p) {
    if (p_) ++p_->refs;
}
inline CoreRef::CoreRef(const CoreRef& o) : p_(o.p_) {
    if (p_) ++p_->refs;
}
inline CoreRef& CoreRef::operator=(const CoreRef& o) {
    RoutineCore* p = o.p_;
    if (p) ++p->refs;
    reset();
    p_ = p;
    return *this;
}
inline CoreRef& CoreRef::operator=(CoreRef&& o) noexcept {
    if (this != &o) {
        reset();
        p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
}
inline void CoreRef::reset() {
    RoutineCore* p = std::exchange(p_, nullptr);
    if (p && --p->refs == 0) delete p;
}

// A root routine that has not run yet; RunFirst then runs it up to its first wait.
CoreRef MakeRoot(Component* owner, Routine routine);
void RunFirst(RoutineCore& core);
// Steps a root routine for one pass; returns true when it has finished.
bool StepRoot(RoutineCore& core, Pass pass);
// Where the world is in its tick; end-of-frame waits depend on it.
struct FramePhase {
    static inline bool inTick = false;
    static inline bool endOfFramePassStarted = false;
    static inline bool endOfFrameWaits = false;  // some routine waits for the end of a frame
};
}  // namespace detail

}  // namespace Kestrel::Engine
