/*
 * Runs delayed calls and coroutines against a scaled and an unscaled clock whenever the two phase
 * methods are called. Calls and waits take numbers from nextSeq_, which break ties between equal
 * due times. Queues are cleaned lazily: cancelling or stopping touches only the tables, and the
 * phases discard an entry whose call is gone or whose number no longer matches the routine's
 * waitSeq. A routine passes through start, resume, awaiters that record its waits, and lastly
 * finish, which wakes the routines waiting for it.
 */
#include "engine/time/Scheduler.h"

#include <exception>

#include "engine/base/Log.h"

namespace jb {

// Frame lengths such as 0.02 f are not exact in binary; without a tolerance a 2.5 s wait made of
// 125 such frames would end one frame late.
constexpr double kDueTolerance = 1e-6;

// --- Routine plumbing ---------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        log::error("Routine ended by an exception");
    }
}

// The frame held so far is destroyed before the new one is taken over, and o is left null so that
// its destructor does not destroy the same frame. Without the self check, assigning to itself
// would destroy the frame it keeps.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->suspendFor(h.promise().id, seconds, clock);
}

void WaitNextFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->suspendNextFrame(h.promise().id);
}

bool WaitRoutine::await_suspend(Routine::Handle h) const {
    Scheduler* s = h.promise().scheduler;
    // Returning false lets the routine go straight on. That covers a target that has ended and the
    // routine itself, whose wait could never end because only its own finish would wake it.
    if (!s->isRunning(target) || target.id == h.promise().id) return false;
    s->suspendOnRoutine(h.promise().id, target);
    return true;
}

Completion::Completion() : state_(std::make_shared<CompletionState>()) {}

// Only the first call has an effect. Waiters are queued by wake and resume in a routine phase, so
// none of them runs inside this call.
void Completion::complete() {
    if (state_->done) return;
    state_->done = true;
    auto waiters = std::move(state_->waiters);
    for (const auto& w : waiters) w.scheduler->wake(w.id);
}

bool Completion::done() const {
    return state_->done;
}

bool Completion::Awaiter::await_ready() const noexcept {
    return state->done;
}

bool Completion::Awaiter::await_suspend(Routine::Handle h) const {
    if (state->done) return false;
    state->waiters.push_back({h.promise().scheduler, h.promise().id});
    return true;
}

// --- Scheduler ----------------------------------------------------------------------------------

Scheduler::~Scheduler() {
    for (auto& r : routineSlots_)
        if (r.live && r.handle) r.handle.destroy();
}

double Scheduler::now(ClockKind clock) const {
    return clock == ClockKind::Scaled ? clock_.time() : clock_.unscaledTime();
}

void Scheduler::countCall(const RefBase& owner, int delta) {
    // An entry exists only while its count is above zero, so finding the key proves there is a
    // pending call; cancel, cancelAll and isPending rely on this to skip their scans.
    auto it = ownerCalls_.try_emplace(key(owner), 0).first;
    it->second += delta;
    if (it->second <= 0) ownerCalls_.erase(it);
}

std::map<std::uint64_t, Scheduler::Call>::iterator Scheduler::eraseCall(
    std::map<std::uint64_t, Call>::iterator it) {
    countCall(it->second.owner, -1);
    return calls_.erase(it);
}

std::uint64_t Scheduler::schedule(RefBase owner, std::string name, float delay,
                                  std::function<void()> fn, ClockKind clock, float repeatEvery) {
    if (!(delay >= 0)) delay = 0;  // also catches NaN
    std::uint64_t seq = nextSeq_++;
    calls_.emplace(
        seq, Call{owner, std::move(name), std::move(fn), clock, repeatEvery > 0 ? repeatEvery : 0});
    countCall(owner, 1);
    callQueue_[static_cast<int>(clock)].push({now(clock) + delay, seq, seq, clock_.frameCount()});
    return seq;
}

int Scheduler::cancel(RefBase owner, std::string_view name) {
    if (ownerCalls_.count(key(owner)) == 0) return 0;
    int n = 0;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->second.owner == owner && it->second.name == name) {
            it = eraseCall(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

int Scheduler::cancelAll(RefBase owner) {
    if (ownerCalls_.count(key(owner)) == 0) return 0;
    int n = 0;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->second.owner == owner) {
            it = eraseCall(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

bool Scheduler::isPending(RefBase owner, std::string_view name) const {
    if (ownerCalls_.count(key(owner)) == 0) return false;
    for (const auto& [seq, c] : calls_)
        if (c.owner == owner && c.name == name) return true;
    return false;
}

void Scheduler::runDelayedCallPhase() {
    const std::int64_t frame = clock_.frameCount();
    for (int k = 0; k < 2; ++k) {
        const double t = now(static_cast<ClockKind>(k));
        TimedQueue& q = callQueue_[k];
        std::vector<TimedEntry> later;  // due, but begun in this frame
        while (!q.empty() && q.top().due <= t + kDueTolerance) {
            TimedEntry e = q.top();
            q.pop();
            // Entries begun in this frame are set aside, as pushing them straight back would make
            // this loop pop them again without end.
            if (e.frame >= frame) {
                later.push_back(e);
                continue;
            }
            auto it = calls_.find(e.id);
            if (it == calls_.end()) continue;  // cancelled
            Call& c = it->second;
            // Index 0 means the engine owns the call, so there is no owner to lose; any other
            // owner that reads as null has been freed, and its call is dropped.
            if (c.owner.index() != 0 && c.owner.isNull()) {
                eraseCall(it);
                continue;
            }
            std::function<void()> fn;
            if (c.repeat > 0) {
                fn = c.fn;
                std::uint64_t seq = nextSeq_++;
                // The repeat keeps the call's identity so cancel-by-name still finds it.
                Call again = c;
                calls_.erase(it);  // the count stays: the same call goes on
                calls_.emplace(seq, std::move(again));
                // The next due time counts from the last due time, not from now, so lateness does
                // not add up: due at 1.0, repeated every 0.5 and run at 1.02, the call is next due
                // at 1.5. Stamped with this frame, it runs at most once per frame even after a
                // long one.
                q.push({e.due + calls_[seq].repeat, seq, seq, frame});
            } else {
                fn = std::move(c.fn);
                eraseCall(it);
            }
            // Runs last, when the tables are already up to date, so fn may schedule or cancel
            // calls, its own next repeat included.
            if (fn) fn();
        }
        for (const auto& e : later) q.push(e);
    }
}

// --- Routine table ------------------------------------------------------------------------------
// A routine id is (generation << 32 | slot + 1): lookups are O(1) and an id of an ended routine
// never matches a later one in the same slot.

Scheduler::RoutineState* Scheduler::findRoutine(std::uint64_t id) {
    // For id 0x200000003 the slot is 3 (index 2) and the generation 2. Slot 0 is never given out,
    // so id 0 finds nothing. The returned pointer is valid only until routineSlots_ grows.
    const std::uint32_t slot = static_cast<std::uint32_t>(id & 0xffffffffu);
    if (slot == 0 || slot > routineSlots_.size()) return nullptr;
    RoutineState& r = routineSlots_[slot - 1];
    return r.live && r.id == id ? &r : nullptr;
}

const Scheduler::RoutineState* Scheduler::findRoutine(std::uint64_t id) const {
    return const_cast<Scheduler*>(this)->findRoutine(id);
}

bool Scheduler::isRunning(RoutineHandle handle) const {
    return findRoutine(handle.id) != nullptr;
}

RoutineHandle Scheduler::start(RefBase owner, Routine routine) {
    if (!routine.valid()) return {};
    Routine::Handle h = routine.release();
    std::uint32_t slot;
    if (!freeRoutineSlots_.empty()) {
        slot = freeRoutineSlots_.back();
        freeRoutineSlots_.pop_back();
    } else {
        routineSlots_.emplace_back();
        slot = static_cast<std::uint32_t>(routineSlots_.size());
    }
    RoutineState& r = routineSlots_[slot - 1];
    const std::uint64_t id = (std::uint64_t{++r.generation} << 32) | slot;
    r.id = id;
    r.live = true;
    r.owner = owner;
    r.handle = h;
    r.running = false;
    r.killed = false;
    // Matches the resume(id, 0) below; nextSeq_ starts at 1, so no recorded wait has the number 0.
    r.waitSeq = 0;
    ++liveRoutines_;
    h.promise().scheduler = this;
    h.promise().id = id;
    ++ownerRoutines_[key(owner)];
    resume(id, 0);
    return {id};
}

void Scheduler::stop(RoutineHandle handle) {
    RoutineState* r = findRoutine(handle.id);
    if (r == nullptr) return;
    // A running routine's frame must not be destroyed under it. It goes on to its next suspension
    // or its end, where resume sees killed and finishes it.
    if (r->running) {
        r->killed = true;
        return;
    }
    finish(handle.id);
}

void Scheduler::stopAll(RefBase owner) {
    if (ownerRoutines_.count(key(owner)) == 0) return;
    std::vector<std::uint64_t> ids;
    for (const auto& r : routineSlots_)
        if (r.live && r.owner == owner) ids.push_back(r.id);
    for (auto id : ids) stop({id});
}

void Scheduler::dropWhere(const std::function<bool(const RefBase&)>& pred) {
    for (auto it = calls_.begin(); it != calls_.end();)
        it = pred(it->second.owner) ? eraseCall(it) : std::next(it);
    std::vector<std::uint64_t> ids;
    for (const auto& r : routineSlots_)
        if (r.live && pred(r.owner)) ids.push_back(r.id);
    for (auto id : ids) stop({id});
}

void Scheduler::suspendFor(std::uint64_t id, float seconds, ClockKind clock) {
    RoutineState* r = findRoutine(id);
    if (r == nullptr) return;
    if (!(seconds >= 0)) seconds = 0;
    std::uint64_t seq = nextSeq_++;
    r->waitSeq = seq;
    routineQueue_[static_cast<int>(clock)].push(
        {now(clock) + seconds, seq, id, clock_.frameCount()});
}

void Scheduler::suspendNextFrame(std::uint64_t id) {
    RoutineState* r = findRoutine(id);
    if (r == nullptr) return;
    std::uint64_t seq = nextSeq_++;
    r->waitSeq = seq;
    nextFrame_.push_back({id, seq, clock_.frameCount()});
}

void Scheduler::suspendOnRoutine(std::uint64_t id, RoutineHandle target) {
    RoutineState* r = findRoutine(id);
    if (r == nullptr) return;
    r->waitSeq = nextSeq_++;
    routineWaiters_[target.id].push_back(id);
}

void Scheduler::wake(std::uint64_t id) {
    RoutineState* r = findRoutine(id);
    if (r == nullptr) return;
    // Only queues the routine, with the wait number it has now; if it has moved on to another
    // numbered wait by the time the entry is read, resume skips it.
    woken_.emplace_back(id, r->waitSeq);
}

void Scheduler::resume(std::uint64_t id, std::uint64_t expectSeq) {
    RoutineState* r = findRoutine(id);
    if (r == nullptr || r->running || r->waitSeq != expectSeq) return;  // stale queue entry
    // While this is set, a nested stop only marks the routine and a nested resume returns at once,
    // so the state is still in the table after h.resume().
    r->running = true;
    Routine::Handle h = r->handle;
    h.resume();
    // The slot vector may have grown during resume (nested starts); look the state up again.
    r = findRoutine(id);
    r->running = false;
    if (h.done() || r->killed) finish(id);
}

void Scheduler::finish(std::uint64_t id) {
    RoutineState* r = findRoutine(id);
    if (r == nullptr) return;
    Routine::Handle h = r->handle;
    if (auto c = ownerRoutines_.find(key(r->owner)); c != ownerRoutines_.end() && --c->second <= 0)
        ownerRoutines_.erase(c);
    r->live = false;
    r->handle = nullptr;
    --liveRoutines_;
    // The slot may be reused from here on, even by a destructor run in h.destroy(), which is why
    // the handle was copied above and r is not used again.
    freeRoutineSlots_.push_back(static_cast<std::uint32_t>(id & 0xffffffffu));
    auto w = routineWaiters_.find(id);
    if (w != routineWaiters_.end()) {
        auto waiters = std::move(w->second);
        routineWaiters_.erase(w);
        for (auto waiter : waiters) wake(waiter);
    }
    // Destroying the frame runs the destructors of its locals; they may call back in here,
    // which is safe now that the routine is out of the table.
    h.destroy();
}

void Scheduler::runRoutinePhase() {
    const std::int64_t frame = clock_.frameCount();
    // Woken routines, including those woken while this loop runs (a finished routine's
    // waiters resume in the same phase).
    for (std::size_t i = 0; i < woken_.size(); ++i) {
        // Copied by index, since resume can append to woken_ and move its storage.
        auto [id, seq] = woken_[i];
        resume(id, seq);
    }
    woken_.clear();
    std::vector<FrameWait> frameWaits;
    // Swapping leaves nextFrame_ empty for routines that wait again while this list is walked, so
    // a loop of next-frame waits takes one step per phase.
    frameWaits.swap(nextFrame_);
    for (const auto& w : frameWaits) {
        if (w.frame < frame)
            resume(w.id, w.seq);
        else
            nextFrame_.push_back(w);
    }
    for (int k = 0; k < 2; ++k) {
        const double t = now(static_cast<ClockKind>(k));
        TimedQueue& q = routineQueue_[k];
        std::vector<TimedEntry> later;
        while (!q.empty() && q.top().due <= t + kDueTolerance) {
            TimedEntry e = q.top();
            q.pop();
            if (e.frame >= frame)
                later.push_back(e);
            else
                resume(e.id, e.seq);
        }
        for (const auto& e : later) q.push(e);
    }
    // Second pass for routines woken by the next-frame and timed loops: if B ends its 1 s wait and
    // finishes there, a routine waiting for B goes on in this same phase.
    for (std::size_t i = 0; i < woken_.size(); ++i) {
        auto [id, seq] = woken_[i];
        resume(id, seq);
    }
    woken_.clear();
}

}  // namespace jb
