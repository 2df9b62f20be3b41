// 2,000 pending timed routine waits, against a binary heap of due times driving plain
// callbacks that do the same work.

#include <benchmark/benchmark.h>

#include <functional>
#include <queue>
#include <vector>

#include "engine/scene/Engine.h"

namespace {

constexpr int kRoutines = 2000;
constexpr float kFrame = 1.0f / 60.0f;

// Waits between 0.05 s and 1 s, fixed per routine so both sides see the same schedule.
float waitFor(int i) {
    return 0.05f + static_cast<float>((i * 7919) % 96) * 0.01f;
}

class Host : public jb::Behaviour {};

jb::Routine ticker(int i, long& work) {
    const float w = waitFor(i);
    for (;;) {
        co_await jb::wait(w);
        work += i;
    }
}

void BM_RoutineWaits(benchmark::State& state) {
    jb::Engine engine;
    auto& host = engine.createObject("host").addComponent<Host>();
    long work = 0;
    for (int i = 0; i < kRoutines; ++i) host.startRoutine(ticker(i, work));
    for (auto _ : state) {
        engine.tick(kFrame);
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_RoutineWaits)->Unit(benchmark::kMicrosecond);

void BM_HeapWaits(benchmark::State& state) {
    // The same frame loop with the waits kept in a binary heap of (due time, id) pairs and
    // resumed through std::function callbacks.
    jb::Engine engine;
    engine.createObject("host").addComponent<Host>();
    struct Entry {
        double due;
        int id;
        bool operator>(const Entry& o) const { return due != o.due ? due > o.due : id > o.id; }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    std::vector<std::function<void()>> resume(kRoutines);
    long work = 0;
    for (int i = 0; i < kRoutines; ++i) {
        resume[static_cast<std::size_t>(i)] = [i, &work] { work += i; };
        heap.push({waitFor(i), i});
    }
    for (auto _ : state) {
        engine.tick(kFrame);
        const double now = engine.clock().time();
        while (!heap.empty() && heap.top().due <= now) {
            Entry e = heap.top();
            heap.pop();
            resume[static_cast<std::size_t>(e.id)]();
            heap.push({now + waitFor(e.id), e.id});
        }
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_HeapWaits)->Unit(benchmark::kMicrosecond);

}  // namespace
