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
    if (!s->isRunning(target) || target.id == h.promise().id) return false;
    s->suspendOnRoutine(h.promise().id, target);
    return true;
}

Completion::Completion() : state_(std::make_shared<CompletionState>()) {}

void Completion::complete() {
    if (state_->done) return;
    state_->done = true;
    auto waiters = std::move(state_->waiters);
    for (const auto& w : waiters) w.scheduler->wake(w.id);
}

bool Completion::done() const { return state_->done; }

bool Completion::Awaiter::await_ready() const noexcept { return state->done; }

bool Completion::Awaiter::await_suspend(Routine::Handle h) const {
    if (state->done) return false;
    state->waiters.push_back({h.promise().scheduler, h.promise().id});
    return true;
}

// --- Scheduler ----------------------------------------------------------------------------------

Scheduler::~Scheduler() {
    for (auto& [id, r] : routines_)
        if (r.handle) r.handle.destroy();
}

double Scheduler::now(ClockKind clock) const {
    return clock == ClockKind::Scaled ? clock_.time() : clock_.unscaledTime();
}

std::uint64_t Scheduler::schedule(RefBase owner, std::string name, float delay,
                                  std::function<void()> fn, ClockKind clock, float repeatEvery) {
    if (!(delay >= 0)) delay = 0;  // also catches NaN
    std::uint64_t seq = nextSeq_++;
    calls_.emplace(seq, Call{owner, std::move(name), std::move(fn), clock,
                             repeatEvery > 0 ? repeatEvery : 0});
    callQueue_[static_cast<int>(clock)].push({now(clock) + delay, seq, seq, clock_.frameCount()});
    return seq;
}

int Scheduler::cancel(RefBase owner, std::string_view name) {
    int n = 0;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->second.owner == owner && it->second.name == name) {
            it = calls_.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

int Scheduler::cancelAll(RefBase owner) {
    int n = 0;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->second.owner == owner) {
            it = calls_.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

bool Scheduler::isPending(RefBase owner, std::string_view name) const {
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
            if (e.frame >= frame) {
                later.push_back(e);
                continue;
            }
            auto it = calls_.find(e.id);
            if (it == calls_.end()) continue;  // cancelled
            Call& c = it->second;
            if (c.owner.index() != 0 && c.owner.isNull()) {
                calls_.erase(it);
                continue;
            }
            std::function<void()> fn;
            if (c.repeat > 0) {
                fn = c.fn;
                std::uint64_t seq = nextSeq_++;
                // The repeat keeps the call's identity so cancel-by-name still finds it.
                Call again = c;
                calls_.erase(it);
                calls_.emplace(seq, std::move(again));
                q.push({e.due + calls_[seq].repeat, seq, seq, frame});
            } else {
                fn = std::move(c.fn);
                calls_.erase(it);
            }
            if (fn) fn();
        }
        for (const auto& e : later) q.push(e);
    }
}

RoutineHandle Scheduler::start(RefBase owner, Routine routine) {
    if (!routine.valid()) return {};
    Routine::Handle h = routine.release();
    std::uint64_t id = nextSeq_++;
    h.promise().scheduler = this;
    h.promise().id = id;
    routines_.emplace(id, RoutineState{owner, h});
    resume(id, 0);
    return {id};
}

void Scheduler::stop(RoutineHandle handle) {
    auto it = routines_.find(handle.id);
    if (it == routines_.end()) return;
    if (it->second.running) {
        it->second.killed = true;
        return;
    }
    finish(handle.id);
}

void Scheduler::stopAll(RefBase owner) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, r] : routines_)
        if (r.owner == owner) ids.push_back(id);
    for (auto id : ids) stop({id});
}

void Scheduler::dropWhere(const std::function<bool(const RefBase&)>& pred) {
    for (auto it = calls_.begin(); it != calls_.end();)
        it = pred(it->second.owner) ? calls_.erase(it) : std::next(it);
    std::vector<std::uint64_t> ids;
    for (const auto& [id, r] : routines_)
        if (pred(r.owner)) ids.push_back(id);
    for (auto id : ids) stop({id});
}

void Scheduler::suspendFor(std::uint64_t id, float seconds, ClockKind clock) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    if (!(seconds >= 0)) seconds = 0;
    std::uint64_t seq = nextSeq_++;
    it->second.waitSeq = seq;
    routineQueue_[static_cast<int>(clock)].push({now(clock) + seconds, seq, id, clock_.frameCount()});
}

void Scheduler::suspendNextFrame(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    std::uint64_t seq = nextSeq_++;
    it->second.waitSeq = seq;
    nextFrame_.push_back({id, seq, clock_.frameCount()});
}

void Scheduler::suspendOnRoutine(std::uint64_t id, RoutineHandle target) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    it->second.waitSeq = nextSeq_++;
    routineWaiters_[target.id].push_back(id);
}

void Scheduler::wake(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    woken_.emplace_back(id, it->second.waitSeq);
}

void Scheduler::resume(std::uint64_t id, std::uint64_t expectSeq) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    RoutineState& r = it->second;
    if (r.running || r.waitSeq != expectSeq) return;  // stale queue entry
    r.running = true;
    r.handle.resume();
    // The map may have grown during resume (nested starts); look the state up again.
    it = routines_.find(id);
    it->second.running = false;
    if (it->second.handle.done() || it->second.killed) finish(id);
}

void Scheduler::finish(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    Routine::Handle h = it->second.handle;
    routines_.erase(it);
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
        auto [id, seq] = woken_[i];
        resume(id, seq);
    }
    woken_.clear();
    std::vector<FrameWait> frameWaits;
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
    for (std::size_t i = 0; i < woken_.size(); ++i) {
        auto [id, seq] = woken_[i];
        resume(id, seq);
    }
    woken_.clear();
}

}  // namespace jb
