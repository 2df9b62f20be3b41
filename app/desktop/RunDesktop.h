#pragma once
// Entry point of the desktop game (called by main for the default, windowed mode).

#include <optional>
#include <string>

#include "game/app/GameApp.h"

namespace jb::desktop {

struct DesktopOptions {
    game::AppOptions app;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool hidden = false;
    /// Render with SDL's offscreen driver (no display needed). Without it, and without a driver
    /// named in SDL_VIDEODRIVER, the run stops when no display can be opened.
    bool offscreen = false;
    bool vsync = true;
    /// Copy informational log lines to the console too (otherwise only warnings and errors;
    /// the log file gets every line).
    bool verbose = false;
    /// Frames per second at most (0: no cap beyond vsync).
    int fpsCap = 120;
    /// Write a screenshot here after `frames` frames, then quit.
    std::optional<std::string> screenshot;
    /// Run this many frames and quit (with fixed 1/60 s frames, so runs repeat exactly);
    /// negative: run until the window closes.
    int frames = -1;
    /// Start straight in the gameplay scene with this zero-based level.
    std::optional<int> level;
    /// With `level`: the creature played, a number or a MainPlayers name (empty: the saved one).
    std::string creature;
    /// Start straight in this scene (name or alias).
    std::optional<std::string> scene;
    /// Graphics quality 0..2 for this run (otherwise the saved or default level).
    std::optional<int> quality;
    /// No audio device (silence, no warning).
    bool mute = false;
    /// Open the F1 inspector at start.
    bool inspector = false;
};

/// Runs the game in a window; returns the process exit code.
int runDesktop(const DesktopOptions& options);

}  // namespace jb::desktop
