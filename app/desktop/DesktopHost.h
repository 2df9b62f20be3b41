#pragma once
// The desktop shell around an Engine: a window with an OpenGL 3.3 picture of the running
// cameras, the UI drawn with Dear ImGui, SDL input and audio fed into the engine's services,
// and the developer tools (screenshots, the F1 inspector). No SDL, OpenGL or ImGui type appears
// here, so the app, tests and benchmarks include it freely.
//
// The host drives nothing by itself: its owner calls pumpEvents() and frame(dt) in a loop
// (runDesktop does, with real frame times; tests and benchmarks with fixed ones).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"

namespace jb::desktop {

struct WindowDesc {
    int width = 1280;
    int height = 720;
    std::string title = "Jawbreak";
    /// Start in borderless fullscreen.
    bool fullscreen = false;
    /// Keep the window off screen (tests, benchmarks, scripted screenshots).
    bool hidden = false;
    bool vsync = true;
};

/// An RGBA8 picture, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    /// The pixel at x, y (from the top-left); zeros outside.
    std::uint32_t at(int x, int y) const;
};

/// Per-frame figures for the inspector and benchmarks.
struct FrameStats {
    float frameMs = 0;       ///< smoothed real frame time
    int drawnRenderers = 0;  ///< instances drawn by every camera last frame
    int drawCalls = 0;
    int particles = 0;
    int decals = 0;         ///< ground marks drawn by every camera last frame
    float renderScale = 1;  ///< fraction of the screen's size the 3D view is drawn at
    int modelsDrawn = 0;    ///< model instances drawn by every camera last frame
    int modelsMissing = 0;  ///< model items whose model could not be loaded (parts drawn)
};

class DesktopHost {
public:
    /// contentDir holds textures/, sprites/, models/ and sounds/ (missing folders are fine).
    DesktopHost(Engine& engine, std::string contentDir);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// Opens the window, the GL context, the renderers and the input backend, and installs the
    /// engine services the desktop feeds (input, UI, audio, device, localization) when they are
    /// missing. False with a message when no window or context can be had.
    bool open(const WindowDesc& desc, std::string& error);
    /// Opens the audio device and hands the mixer to it. Without a device the game stays silent
    /// (one warning is logged) and audio timing keeps following the frame clock.
    void openAudio();
    bool isOpen() const;

    /// Handles pending window and input events. False once the user asked to quit (window
    /// closed) or the game requested it.
    bool pumpEvents();
    /// Runs one engine frame of dt real seconds (clamped to 0..kMaxFrameSeconds), then draws
    /// and presents it.
    void frame(float dt);

    /// Keeps a copy of the next frame's picture (read before it is presented).
    void requestCapture();
    /// The picture kept by the last requested capture (empty before one).
    const Picture& capture() const;
    /// Writes the kept picture as a PNG; false (error logged) when there is none or it cannot
    /// be written.
    bool saveCapture(const std::string& path) const;
    /// Folder for F12 screenshots (created when the first one is taken); empty disables F12.
    void setScreenshotDir(std::string dir);
    /// Shows or hides the F1 inspector.
    void setInspectorVisible(bool visible);
    /// Dynamic resolution (off by default; the browser build turns it on): the 3D view is drawn
    /// at a scale that follows the frame time (RenderScale.h), the UI at full size.
    void setDynamicResolution(bool on);
    /// The CJK font's file has arrived (Fonts::addCjkFont).
    void addCjkFont(const std::string& path);

    /// Drawable size in pixels (HiDPI-correct).
    int width() const;
    int height() const;
    const FrameStats& stats() const;
    /// Draws glTF models where the scene has them (the default), or only the primitive parts
    /// they stand in for (benchmarks compare the two).
    void setModelsEnabled(bool enabled);
    /// The model files come later (the browser's model pack): models draw from the first frame
    /// after modelsArrived(), their primitive parts until then.
    void waitForModels();
    void modelsArrived();
    /// Poses every animated model at `seconds` into its current clip instead of its animator's
    /// time (a negative value gives the animators their poses back). Drawing only: the game's
    /// animators run on. For checks that a clip's pose shows.
    void holdModelPoses(float seconds);
    /// The last frame's animated models (those holdModelPoses poses) seen by its first camera:
    /// the screen box of each one's bounding sphere, [x, y, width, height] as fractions of the
    /// screen from the top-left, clipped to it, largest first. Still models (buildings, trees,
    /// props) are left out.
    std::vector<std::array<float, 4>> modelScreenBoxes() const;

    /// Longest frame handed to the engine, in seconds.
    static constexpr float kMaxFrameSeconds = 0.1f;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace jb::desktop
