#pragma once
// A main() for benchmarks judged by a ratio of medians measured in the same run: each pair
// names a benchmark and its baseline, with the largest ratio allowed. Runs with 15 interleaved
// repetitions unless --benchmark_repetitions is given, prints the usual table and then one line
// per pair: the ratio of the wall-time medians, which is judged, and beside it the ratio of the
// CPU-time medians (under load the wall ratio swings while the CPU one stays put, which tells
// a busy machine from a slower side); exits 1 when a ratio is over its target. A CPU-bound
// benchmark keeps to the CPU it started on: a move to another core costs the side with more data
// more, which is noise, not a difference between the two. One whose work runs on other threads too
// (a software rasteriser's) opts out, or those threads would share its one core.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace jb::bench {

struct RatioTarget {
    std::string measured;
    std::string baseline;
    double maxRatio;  // 0: print the ratio without judging it
};

class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median") {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpuMedians[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
    }
    std::map<std::string, double> medians;
    std::map<std::string, double> cpuMedians;
};

/// Keeps this process on the CPU it runs on now (best effort: nothing happens where it fails).
inline void stayOnThisCpu() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0) std::printf("running on CPU %d\n", cpu);
}

struct RatioOptions {
    /// Keep the process (and every thread it starts later) on the CPU it runs on now.
    bool stayOnOneCpu = true;
};

inline int runRatioBenchmarks(int argc, char** argv, const std::vector<RatioTarget>& targets,
                              const RatioOptions& options = {}) {
    log::setStderrEnabled(false);
    if (options.stayOnOneCpu) stayOnThisCpu();
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven =
            repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    // Medians need repetitions; interleaving spreads machine noise over both sides alike.
    std::string reps = "--benchmark_repetitions=15";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) {
        args.push_back(reps.data());
        args.push_back(interleave.data());
        args.push_back(aggregates.data());
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int status = 0;
    for (const RatioTarget& t : targets) {
        auto m = reporter.medians.find(t.measured);
        auto b = reporter.medians.find(t.baseline);
        if (m == reporter.medians.end() || b == reporter.medians.end() || b->second <= 0) {
            std::printf("median ratio %s / %s: not measured (filtered out or no repetitions)\n",
                        t.measured.c_str(), t.baseline.c_str());
            continue;
        }
        double ratio = m->second / b->second;
        const double cpuBase = reporter.cpuMedians[t.baseline];
        const double cpuRatio = cpuBase > 0 ? reporter.cpuMedians[t.measured] / cpuBase : 0;
        if (t.maxRatio <= 0) {  // informational: no target
            std::printf("median ratio %s / %s: %.3f (CPU time %.3f)\n", t.measured.c_str(),
                        t.baseline.c_str(), ratio, cpuRatio);
            continue;
        }
        bool over = ratio > t.maxRatio;
        std::printf("median ratio %s / %s: %.3f (target <= %.2f; CPU time %.3f)%s\n",
                    t.measured.c_str(), t.baseline.c_str(), ratio, t.maxRatio, cpuRatio,
                    over ? " OVER TARGET" : "");
        if (over) status = 1;
    }
    return status;
}

}  // namespace jb::bench
