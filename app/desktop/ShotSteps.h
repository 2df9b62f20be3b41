#pragma once
// What the screenshot programs share: their start (OUTDIR from the command line, a throwaway app
// in a hidden window at quality 2), a fixed frame length, so that every run shows the same
// moments, and a capture of the next frame into a PNG file.

#include <cstdio>
#include <memory>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "engine/services/Device.h"
#include "game/app/GameApp.h"

namespace jb::desktop {

inline constexpr float kShotFrame = 1.0f / 30.0f;

/// A screenshot program's start: `name OUTDIR` on the command line, a throwaway app (nothing of
/// the user's saved data) set up for a window, and a hidden window at graphics quality 2. When a
/// step fails it says why under the program's name and status() is the exit status.
class ShotProgram {
public:
    ShotProgram(const char* name, int argc, char** argv) {
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s OUTDIR\n", name);
            status_ = 2;
            return;
        }
        out_ = argv[1];
        game::AppOptions o = game::AppOptions::throwaway();
        o.windowed = true;
        app_ = std::make_unique<game::GameApp>(o);
        host_ = std::make_unique<DesktopHost>(app_->engine(), app_->contentDir());
        WindowDesc wd;
        wd.hidden = true;
        wd.vsync = false;
        std::string error;
        if (!host_->open(wd, error)) {
            std::fprintf(stderr, "%s: %s\n", name, error.c_str());
            status_ = 1;
            return;
        }
        if (Device* d = app_->engine().extension<Device>()) d->setQualityLevel(2);
    }

    /// 0 once the window is open; else the exit status (2: usage, 1: no window).
    int status() const { return status_; }
    /// The folder the pictures go to.
    const std::string& out() const { return out_; }
    game::GameApp& app() { return *app_; }
    DesktopHost& host() { return *host_; }
    /// Closes the window (a program that opens windows of its own next); host() is gone.
    void closeWindow() { host_.reset(); }

private:
    int status_ = 0;
    std::string out_;
    std::unique_ptr<game::GameApp> app_;
    std::unique_ptr<DesktopHost> host_;
};

/// Draws frames of kShotFrame, handling window events between them.
inline void runShotFrames(DesktopHost& host, int frames) {
    for (int i = 0; i < frames; ++i) {
        host.pumpEvents();
        host.frame(kShotFrame);
    }
}

/// Draws one more frame and saves it at path; false when it could not be saved.
inline bool shootFrame(DesktopHost& host, const std::string& path) {
    host.requestCapture();
    host.pumpEvents();
    host.frame(kShotFrame);
    if (!host.saveCapture(path)) return false;
    std::printf("wrote %s\n", path.c_str());
    return true;
}

}  // namespace jb::desktop
