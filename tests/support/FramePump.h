#pragma once
// Runs an engine's frames in real time until a condition holds, for tests that wait on real
// sockets or files (HTTP through the frame loop).

#include <chrono>
#include <functional>
#include <thread>

#include "engine/scene/Engine.h"

namespace jb::test {

/// Ticks 1/60 s frames (sleeping a little between them) until done() or maxSeconds of real
/// time have passed; returns the real seconds spent.
inline double pumpUntil(Engine& engine, const std::function<bool()>& done, double maxSeconds) {
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while (!done() && elapsed() < maxSeconds) {
        engine.tick(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return elapsed();
}

}  // namespace jb::test
