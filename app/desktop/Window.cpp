/*
 * Owns the SDL window, its OpenGL context and a hold on SDL's video subsystem. Opening builds them
 * in that order of dependence, video, window, context and then GL functions, and a failing step
 * fills in the error and undoes the earlier ones through close. Fullscreen has two routes: a
 * normal SDL request, or stretching a borderless window over the display when no window manager
 * would answer the request. The remaining methods report sizes and scale, and swap buffers.
 */
#include "app/desktop/Window.h"

#include "app/desktop/Gl.h"

#include <algorithm>

#if JB_HAS_X11
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include "engine/base/Log.h"

namespace jb::desktop {

namespace {

/// False on an X server without a window manager. Fullscreen requests are messages to the
/// window manager; with none, nothing resizes the window while SDL reports the display's size,
/// so frames would be drawn for a size the window does not have. Window managers mark their
/// presence with _NET_SUPPORTING_WM_CHECK on the root window.
bool windowManagerPresent(SDL_Window* window) {
#if JB_HAS_X11
    SDL_SysWMinfo info;
    // SDL checks this version to know the structure's layout, so it has to be filled in before the
    // query.
    SDL_VERSION(&info.version);
    // Other video systems, and a failed query, count as having a window manager, which leads to
    // SDL's ordinary fullscreen route.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // True means look up without creating. If no client has ever registered the name, no window
    // manager can have set the property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                      XA_WINDOW, &type, &format, &count, &after, &data);
    // A property that is absent or of another type still returns Success, but without items, so
    // the count has to be tested too.
    const bool present = rc == Success && data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    return present;
#else
    (void)window;
    return true;
#endif
}

}  // namespace

Window::~Window() {
    close();
}

bool Window::open(const WindowDesc& desc, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    ownsVideo_ = true;
    // SDL applies these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl::kEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gl::kEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.hidden) flags |= SDL_WINDOW_HIDDEN;
    // A width or height of zero or less falls back to 1280 or 720, each on its own.
    const int w = desc.width > 0 ? desc.width : 1280;
    const int h = desc.height > 0 ? desc.height : 720;
    window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               w, h, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        close();
        return false;
    }
    // Fullscreen is entered once the window exists: how depends on its window manager.
    if (desc.fullscreen) setFullscreen(true);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        close();
        return false;
    }
    // GLEW looks up functions through the current context, so this comes before glewInit.
    SDL_GL_MakeCurrent(window_, context_);
#if !JB_PLATFORM_WEB  // WebGL 2 has every OpenGL ES 3.0 function; nothing to load
    // Without this flag, older GLEW releases can leave entry points unset in a core context.
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    // GLEW built for GLX reports a missing GLX display on EGL-only video drivers (offscreen,
    // Wayland) after it has loaded the core functions; only a failure before that matters.
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        error = std::string("cannot load OpenGL functions: ") +
                reinterpret_cast<const char*>(glewGetErrorString(glew));
        close();
        return false;
    }
    // glewInit can succeed on an older driver, so a few functions the renderer depends on are
    // tested directly.
    if (!glGenVertexArrays || !glDrawElementsInstanced || !glVertexAttribDivisor) {
        error = "the OpenGL driver lacks OpenGL 3.3";
        close();
        return false;
    }
#endif
    // glewInit can leave an error behind in a core context; it is drained so that later error
    // checks don't report it as their own.
    while (glGetError() != GL_NO_ERROR) {
    }
    vsync_ = false;
    if (desc.vsync) {
        // Adaptive vsync first, then plain vsync.
        vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    log::info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
              " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + " (video driver " +
              SDL_GetCurrentVideoDriver() + ")");
    return true;
}

// Goes in reverse order of creation. Clearing each member makes a second call do nothing, which
// matters because a failed open calls this and the destructor calls it again. Video is released
// only if this object started it.
void Window::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

void Window::toggleFullscreen() {
    if (window_) setFullscreen(!fullscreen_);
}

// Returns true if the window is already in the wanted state. fullscreen_ changes only once a
// switch has gone through, so a failed one can be tried again.
bool Window::setFullscreen(bool on) {
    if (on == fullscreen_) return true;
    // A window that covers the display was never fullscreen to SDL, so leaving means restoring its
    // border, size and position by hand.
    if (!on && coveringDisplay_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        coveringDisplay_ = false;
        fullscreen_ = false;
        return true;
    }
    if (on && !windowManagerPresent(window_)) {
        SDL_Rect bounds;
        // The display index is negative when SDL can't tell; the first display is used then.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) {
            log::warning(std::string("Fullscreen switch failed: ") + SDL_GetError());
            return false;
        }
        // The old geometry is saved before the border and size change, as it is what leaving
        // fullscreen restores.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_RaiseWindow(window_);
        coveringDisplay_ = true;
        fullscreen_ = true;
        return true;
    }
    // The desktop kind of fullscreen keeps the display's resolution; 0 returns to a normal window.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warning(std::string("Fullscreen switch failed: ") + SDL_GetError());
        return false;
    }
    fullscreen_ = on;
    return true;
}

void Window::drawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void Window::windowSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

float Window::pixelScaleX() const {
    int dw, dh, ww, wh;
    drawableSize(dw, dh);
    windowSize(ww, wh);
    // Falls back to 1 without a window or with a zero size, which avoids a division by zero. A
    // drawable 2560 wide in a window 1280 wide gives 2.
    return ww > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
}

float Window::pixelScaleY() const {
    int dw, dh, ww, wh;
    drawableSize(dw, dh);
    windowSize(ww, wh);
    return wh > 0 && dh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
}

void Window::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace jb::desktop
