#pragma once
// The SDL window and its OpenGL 3.3 core context. Internal to the desktop app.

#include <SDL2/SDL.h>

#include <string>

#include "app/desktop/DesktopHost.h"

namespace jb::desktop {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Creates the window and context and loads GL functions; false with a message.
    bool open(const WindowDesc& desc, std::string& error);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    SDL_Window* sdl() const { return window_; }
    SDL_GLContext context() const { return context_; }

    /// Borderless fullscreen on the current display, or back to the window it was. Without a
    /// window manager (a bare X server), which alone carries out fullscreen requests, the window
    /// is made borderless and placed over the display itself.
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }

    /// Drawable size in pixels and window size in points (they differ on HiDPI screens).
    void drawableSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;
    /// Pixels per point along x and y (1 on ordinary screens).
    float pixelScaleX() const;
    float pixelScaleY() const;

    void swap();
    bool vsync() const { return vsync_; }

private:
    bool setFullscreen(bool on);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool fullscreen_ = false;
    // Fullscreen made by covering the display (no window manager), and the window to go back to.
    bool coveringDisplay_ = false;
    SDL_Rect windowed_{0, 0, 0, 0};
    bool vsync_ = false;
    bool ownsVideo_ = false;
};

}  // namespace jb::desktop
