#pragma once
// Delayed calls by name and timed routines, each owned by a component (or by the engine when
// the owner is null).
//
// Contracts:
// - Nothing completes in the frame it began: a wait or a call made in frame N resumes or runs
//   at the earliest in frame N + 1, even with a zero delay.
// - A delayed call runs once, in the first delayed-call phase at which its clock has reached
//   the due time. It is dropped when its owner is freed, whatever the owner's active state.
// - Routines resume in the routine phase: first those woken by a finished routine or a
//   signalled Completion (in waking order), then next-frame waits (in suspension order), then
//   timed waits in order of due time (ties in suspension order), scaled clock before unscaled.
// - Owners end their routines with stopAll (the scene does this when an object becomes
//   inactive or is removed, and at scene loads).

#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/time/Clock.h"
#include "engine/time/Routine.h"

namespace jb {

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- Delayed calls ----------------------------------------------------------------------

    /// Runs fn after delay seconds on clock; repeats every repeatEvery seconds when that is > 0.
    /// Returns the call's id.
    std::uint64_t schedule(RefBase owner, std::string name, float delay, std::function<void()> fn,
                           ClockKind clock = ClockKind::Scaled, float repeatEvery = 0);
    /// Cancels every pending call of owner with this name; returns how many.
    int cancel(RefBase owner, std::string_view name);
    /// Cancels every pending call of owner.
    int cancelAll(RefBase owner);
    /// True while owner has a pending call of this name.
    bool isPending(RefBase owner, std::string_view name) const;
    std::size_t pendingCallCount() const { return calls_.size(); }

    // --- Routines ---------------------------------------------------------------------------

    /// Starts a routine owned by owner and runs it up to its first suspension.
    RoutineHandle start(RefBase owner, Routine routine);
    /// Ends a routine (a no-op when it has ended).
    void stop(RoutineHandle handle);
    /// Ends every routine of owner.
    void stopAll(RefBase owner);
    /// True while the routine has not ended.
    bool isRunning(RoutineHandle handle) const;
    std::size_t runningRoutineCount() const { return liveRoutines_; }

    /// Drops every call and routine whose owner matches pred (scene loads).
    void dropWhere(const std::function<bool(const RefBase&)>& pred);

    // --- Phases, called by the engine's frame loop --------------------------------------------

    void runRoutinePhase();
    void runDelayedCallPhase();

    // --- Used by the awaiters in Routine.h -----------------------------------------------------
    void suspendFor(std::uint64_t id, float seconds, ClockKind clock);
    void suspendNextFrame(std::uint64_t id);
    void suspendOnRoutine(std::uint64_t id, RoutineHandle target);
    void wake(std::uint64_t id);

private:
    struct Call {
        RefBase owner;
        std::string name;
        std::function<void()> fn;
        ClockKind clock;
        float repeat;
    };
    struct RoutineState {
        std::uint64_t id = 0;
        std::uint32_t generation = 0;
        bool live = false;
        RefBase owner;
        Routine::Handle handle;
        bool running = false;  // inside resume(): destruction is deferred
        bool killed = false;
        std::uint64_t waitSeq = 0;  // matches the queue entry that may resume it
    };
    struct TimedEntry {
        double due;
        std::uint64_t seq;
        std::uint64_t id;
        std::int64_t frame;  // frame in which the wait or call began
        bool operator>(const TimedEntry& o) const {
            return due != o.due ? due > o.due : seq > o.seq;
        }
    };
    using TimedQueue =
        std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<TimedEntry>>;

    double now(ClockKind clock) const;
    static std::uint64_t key(const RefBase& owner) {
        return (std::uint64_t{owner.index()} << 32) | owner.generation();
    }
    void countCall(const RefBase& owner, int delta);
    std::map<std::uint64_t, Call>::iterator eraseCall(std::map<std::uint64_t, Call>::iterator it);
    RoutineState* findRoutine(std::uint64_t id);
    const RoutineState* findRoutine(std::uint64_t id) const;
    void resume(std::uint64_t id, std::uint64_t expectSeq);
    void finish(std::uint64_t id);
    void destroy(std::uint64_t id);

    const Clock& clock_;
    std::uint64_t nextSeq_ = 1;
    std::map<std::uint64_t, Call> calls_;
    TimedQueue callQueue_[2];
    std::vector<RoutineState> routineSlots_;
    std::vector<std::uint32_t> freeRoutineSlots_;
    std::size_t liveRoutines_ = 0;
    TimedQueue routineQueue_[2];
    struct FrameWait {
        std::uint64_t id, seq;
        std::int64_t frame;
    };
    std::vector<FrameWait> nextFrame_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> woken_;  // id, seq
    std::map<std::uint64_t, std::vector<std::uint64_t>> routineWaiters_;
    // Pending calls and running routines per owner, so that removing an owner without any
    // (the common case) costs no scan.
    std::unordered_map<std::uint64_t, int> ownerCalls_;
    std::unordered_map<std::uint64_t, int> ownerRoutines_;
};

}  // namespace jb
