#pragma once
// Timed routines: C++20 coroutines run by the Scheduler on the main thread.
//
//     Routine Delay(Ref<GameObject> obj) {
//         co_await wait(2.5f);          // 2.5 s of scaled time
//         co_await nextFrame();         // the next frame's routine phase
//         co_await other;               // until another routine ends (RoutineHandle)
//         co_await request;             // until an outside Completion is signalled
//     }
//
// A routine runs synchronously from start() up to its first co_await, like a function call,
// and is resumed later by the Scheduler. It is ended early when its owner stops running it
// (see Scheduler). A routine never throws out: an escaping exception is logged and ends it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Coroutine.h"
#include "engine/time/Clock.h"

namespace jb {

class Scheduler;

/// Identifies a started routine; stays valid (and reads as finished) after it ends.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

/// The coroutine type. Move-only; owned by the Scheduler once started.
class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        std::uint64_t id = 0;
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Gives up ownership of the coroutine frame (the Scheduler takes it).
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

/// Suspends for seconds on the given clock (scaled unless asked otherwise).
struct WaitSeconds {
    float seconds;
    ClockKind clock = ClockKind::Scaled;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Suspends until the next frame's routine phase.
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Suspends until another routine has ended (does not suspend if it already has).
struct WaitRoutine {
    RoutineHandle target;
    bool await_ready() const noexcept { return !target; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
inline WaitRoutine operator co_await(RoutineHandle h) {
    return {h};
}

inline WaitSeconds wait(float seconds) {
    return {seconds, ClockKind::Scaled};
}
inline WaitSeconds waitUnscaled(float seconds) {
    return {seconds, ClockKind::Unscaled};
}
inline WaitNextFrame nextFrame() {
    return {};
}

/// An outside event a routine can wait for (an HTTP request, a loaded file). Signalled once
/// on the main thread with complete(); waiting routines resume in the next routine phase.
/// Copies share one state.
class Completion {
public:
    Completion();
    /// Marks it complete and wakes every waiting routine. Later calls do nothing.
    void complete();
    bool done() const;

    struct Awaiter {
        std::shared_ptr<struct CompletionState> state;
        bool await_ready() const noexcept;
        bool await_suspend(Routine::Handle h) const;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return {state_}; }

private:
    std::shared_ptr<struct CompletionState> state_;
};

struct CompletionState {
    bool done = false;
    struct Waiter {
        Scheduler* scheduler;
        std::uint64_t id;
    };
    std::vector<Waiter> waiters;
};

}  // namespace jb
