#pragma once
// Frame steps shared by the screenshot programs: a fixed frame length, so that every run shows
// the same moments, and a capture of the next frame into a PNG file.

#include <cstdio>
#include <string>

#include "app/desktop/DesktopHost.h"

namespace jb::desktop {

inline constexpr float kShotFrame = 1.0f / 30.0f;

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
