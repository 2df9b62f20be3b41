/*
 * Turns SDL events into engine input, ticks the engine once per frame and draws the result.
 * DesktopHost forwards to Impl, which owns the window and the GL-backed libraries and points at
 * services installed in the engine. open() has to succeed before events or frames are handled,
 * since it installs those services and then builds the input backend on them. frame() applies the
 * window size, ticks, moves particles and draws, in that order. draw() puts the 3D view, the UI, a
 * running ad and the inspector into one back buffer, and captures are read from it just before the
 * swap.
 */
#include "app/desktop/DesktopHost.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <sys/stat.h>
#include <unistd.h>
#include "app/desktop/Gl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <variant>

#include "app/desktop/AdOverlay.h"
#include "app/desktop/Audio.h"
#include "app/desktop/Fonts.h"
#include "app/desktop/InputBackend.h"
#include "app/desktop/Inspector.h"
#include "app/desktop/PngIo.h"
#include "app/desktop/RenderScale.h"
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/Textures.h"
#include "app/desktop/UiPainter.h"
#include "app/desktop/Window.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/image/SpriteStore.h"
#include "engine/input/Input.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderView.h"
#include "engine/render/UiFrameLook.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UiSystem.h"

namespace jb::desktop {

// Red lands in the top byte: the bytes 0x11, 0x22, 0x33, 0xFF give 0x112233FF. The row offset is
// computed as size_t, so a large picture cannot overflow int. In an empty picture every coordinate
// counts as outside.
std::uint32_t Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// Member order matters: contentDir comes before the libraries built from it, and textures before
// the renderer that is constructed with it. The engine is held by reference, so it must outlive
// the host.
struct DesktopHost::Impl {
    Engine& engine;
    std::string contentDir;
    Window window;
    TextureLibrary textures;
    ModelLibrary models;
    SceneRenderer renderer{textures};
    RenderList renderList;
    UiDrawList uiTexts;
    Fonts fonts;
    Inspector inspector;
    std::unique_ptr<InputBackend> inputBackend;
    // This and the next three pointers stay null until installServices() runs inside open().
    Input* input = nullptr;
    UiSystem* ui = nullptr;
    AudioSystem* audio = nullptr;
    Device* device = nullptr;
    // imgui and sdlEvents record how far open() got, so shutdown() undoes only what was started.
    bool imgui = false;
    bool sdlEvents = false;
    FrameStats stats;
    // The drawable size last handed to the services. Starting at 0 makes the first updateSizes()
    // with a real size take effect.
    int width = 0, height = 0;
    bool captureNext = false;
    Picture captured;
    std::string screenshotDir;
    bool f12Pending = false;
    // Focus-loss pause: what to put back when the window gets focus again.
    bool focusPaused = false;
    bool audioWasPaused = false;
    bool dynamicResolution = false;
    RenderScale renderScale;

    Impl(Engine& e, std::string dir)
        : engine(e), contentDir(std::move(dir)), textures(contentDir), models(contentDir) {
        textures.setRuntimeSprites(&SpriteStore::install(engine));
        renderer.setModels(&models);
    }

    void installServices() {
        input = &installInput(engine);
        // An app that set the audio up has loaded its clips; a bare engine gets the content's.
        const bool hadAudio = engine.extension<AudioSystem>() != nullptr;
        audio = &AudioSystem::install(engine);
        if (!hadAudio) audio->clips().loadDirectory(contentDir + "/sounds");
        // A Device the app installed earlier is kept with its settings; otherwise one with default
        // settings is made. Either way it stops being headless, because there is a window now.
        device = engine.extension<Device>();
        if (!device) device = &Device::install(engine, Settings{});
        device->setHeadless(false);
        if (!engine.extension<Localization>()) {
            auto& loc = engine.emplaceExtension<Localization>();
            loc.loadDirectory(contentDir + "/strings");
        }
        // The UI system goes last: its end-of-frame hook closes the frame's UI work.
        ui = &UiSystem::install(engine);
    }

    // Passes a changed drawable size to everything that keeps its own copy. A zero size is
    // ignored, so the last usable one stays in force and nothing divides by or allocates for an
    // empty picture.
    void updateSizes() {
        int w = 0, h = 0;
        window.drawableSize(w, h);
        if (w <= 0 || h <= 0 || (w == width && h == height)) return;
        width = w;
        height = h;
        input->setScreenSize({static_cast<float>(w), static_cast<float>(h)});
        ui->setScreenSize(w, h);
        // Only the device's figures are capped, each side by itself; input, UI and render context
        // get the real pixels.
        device->setScreenSize(std::min(w, Device::kMaxScreenSide),
                              std::min(h, Device::kMaxScreenSide));
        RenderContext& ctx = renderContext(engine);
        ctx.width = w;
        ctx.height = h;
    }

    // The engine stops ticking while the window has no focus; the time scale stays the game's.
    void pauseForFocus(bool lost) {
        // focusPaused makes this run once per loss. A second loss event would otherwise record our
        // own audio pause as the earlier state, and the sound would stay off after focus returns.
        if (lost && !focusPaused) {
            focusPaused = true;
            engine.setPaused(true);
            audioWasPaused = audio->paused();
            audio->setPaused(true);
            inputBackend->releaseAll();
        } else if (!lost && focusPaused) {
            focusPaused = false;
            engine.setPaused(false);
            // Only undo our own audio pause: one the game made meanwhile stays.
            if (!audioWasPaused) audio->setPaused(false);
        }
    }

    // Writes the picture draw() has just captured, so it must run after the rows are flipped and
    // the alpha is filled in.
    void takeF12Screenshot() {
        if (screenshotDir.empty()) return;
        ::mkdir(screenshotDir.c_str(), 0755);
        // The name is only exact to the second, hence the numbered suffixes below for several
        // shots within one second.
        const std::time_t now = std::time(nullptr);
        char name[64];
        std::strftime(name, sizeof name, "jawbreak-%Y%m%d-%H%M%S", std::localtime(&now));
        std::string path = screenshotDir + "/" + name + ".png";
        // Tries name.png, then name-1.png, name-2.png and so on, up to name-99.png.
        for (int i = 1; ::access(path.c_str(), F_OK) == 0 && i < 100; ++i)
            path = screenshotDir + "/" + name + "-" + std::to_string(i) + ".png";
        std::string error;
        if (writePng(path, captured.width, captured.height, captured.rgba.data(), error))
            log::info("Screenshot saved: " + path);
        else
            log::error("Screenshot failed: " + error);
    }

    // Draws and presents one frame. The render list is built first because both the scene renderer
    // and the UI painter read from it.
    void draw() {
        buildRenderList(engine, {width, height, device->qualityLevel(), true}, renderList);
        renderer.render(renderList, stats);
        // The frame's texts are asked for before it is drawn, so a new character is in the
        // atlas the first time it shows.
        buildUiDrawList(engine, renderList.ui, UiLookState{}, uiTexts);
        for (const UiPrimitive& p : uiTexts)
            if (const auto* text = std::get_if<UiText>(&p)) fonts.request(text->text);
        // The atlas texture has to be replaced before ImGui::NewFrame(), as ImGui locks the font
        // atlas while a frame is being built.
        if (fonts.rebuildIfNeeded()) {
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
        }
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        // The fourth value converts drawable pixels to ImGui's window units: a pixel scale of 2
        // gives 0.5, so pixel 200 lands at 100.
        PaintContext ctx{engine,
                         fonts,
                         textures,
                         {1.0f / window.pixelScaleX(), 1.0f / window.pixelScaleY()},
                         inputBackend ? inputBackend->focused() : nullptr,
                         renderList.ui};
        paintUi(ctx);
        drawAdOverlay(engine, fonts.game());
        ImGui::PushFont(fonts.tool());
        inspector.draw(engine, stats);
        ImGui::PopFont();
        ImGui::Render();
        glViewport(0, 0, width, height);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        // Reads the back buffer before the swap, because its content is undefined afterwards. By
        // now it holds the UI, any ad and the inspector too.
        if (captureNext) {
            captureNext = false;
            captured.width = width;
            captured.height = height;
            captured.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, captured.rgba.data());
            // OpenGL's rows start at the bottom.
            const std::size_t row = static_cast<std::size_t>(width) * 4;
            std::vector<std::uint8_t> tmp(row);
            // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3
            // trade places, and row 2 stays.
            for (int y = 0; y < height / 2; ++y) {
                std::uint8_t* a = captured.rgba.data() + static_cast<std::size_t>(y) * row;
                std::uint8_t* b =
                    captured.rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
                std::memcpy(tmp.data(), a, row);
                std::memcpy(a, b, row);
                std::memcpy(b, tmp.data(), row);
            }
            // Blending can leave any alpha in the back buffer; without this the PNG could come out
            // partly see-through.
            for (std::size_t i = 3; i < captured.rgba.size(); i += 4) captured.rgba[i] = 255;
            if (f12Pending) {
                f12Pending = false;
                takeF12Screenshot();
            }
        }
        window.swap();
    }

    // Tears down in reverse order of use. The GL objects of ImGui, the renderer and the libraries
    // go while the context still exists, so the window closes after them. It also copes with an
    // open() that stopped halfway.
    void shutdown() {
        inputBackend.reset();
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
            imgui = false;
        }
        renderer.shutdown();
        textures.clear();
        models.clear();
        window.close();
        if (sdlEvents) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        sdlEvents = false;
    }
};

DesktopHost::DesktopHost(Engine& engine, std::string contentDir)
    : impl_(std::make_unique<Impl>(engine, std::move(contentDir))) {}

DesktopHost::~DesktopHost() {
    impl_->shutdown();
}

// A false return leaves the parts already started in place; the destructor's shutdown() releases
// them.
bool DesktopHost::open(const WindowDesc& desc, std::string& error) {
    Impl& d = *impl_;
    // Fingers arrive as touches; the mouse copies SDL makes of them are dropped by the input
    // backend, and mouse clicks must not come back as fake touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    d.sdlEvents = true;
    // Missing controller support is only a warning, since the game can still be played with the
    // other inputs.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log::warning(std::string("Controllers unavailable: ") + SDL_GetError());
    if (!d.window.open(desc, error)) return false;
    d.installServices();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from writing an imgui.ini into the working directory.
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(d.window.sdl(), d.window.context());
    ImGui_ImplOpenGL3_Init(gl::kImGuiGlslVersion);
    d.imgui = true;
    d.fonts.init(d.contentDir);
    log::info(
        "Fonts: " + (d.fonts.latinPath().empty() ? std::string("built-in") : d.fonts.latinPath()) +
        (d.fonts.cjkPath().empty() ? std::string() : " + " + d.fonts.cjkPath()));

    if (!d.renderer.init(error)) return false;
    // Needs the input and UI services, so it comes after installServices().
    d.inputBackend = std::make_unique<InputBackend>(*d.input, *d.ui);
    d.inputBackend->start();
    // Gives the services their first size, so events pumped before the first frame already have a
    // screen to refer to.
    d.updateSizes();
    return true;
}

// Does nothing before open(), when there is no audio system yet. The opened device belongs to the
// audio system's backend, so shutdown() leaves it alone.
void DesktopHost::openAudio() {
    if (impl_->audio) openSdlAudio(*impl_->audio);
}

bool DesktopHost::isOpen() const {
    return impl_->window.isOpen();
}

// Empties the whole queue even after a quit event; the result only tells the owner's loop to stop.
bool DesktopHost::pumpEvents() {
    Impl& d = *impl_;
    if (!d.window.isOpen()) return false;
    bool keepGoing = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // ImGui sees each event first, including those the shortcuts below consume, so its own
        // picture of keys and mouse stays complete.
        ImGui_ImplSDL2_ProcessEvent(&e);
        const ImGuiIO& io = ImGui::GetIO();
        // A full-screen ad takes the pointer and the keys as the tools do.
        const bool adOnScreen = adCoversGame(d.engine);
        const bool toolsMouse = (d.inspector.visible && io.WantCaptureMouse) || adOnScreen;
        const bool toolsKeys = (d.inspector.visible && io.WantCaptureKeyboard) || adOnScreen;
        if (e.type == SDL_QUIT) keepGoing = false;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) d.pauseForFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) d.pauseForFocus(false);
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) keepGoing = false;
            // Later events of this batch (a touch) are read against the new size.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) d.updateSizes();
            continue;
        }
        // Only the first press counts: a held F1 or F11 would otherwise toggle again with every
        // key repeat.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_F1) {
                d.inspector.visible = !d.inspector.visible;
                continue;
            }
            if (k == SDLK_F11 || (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                d.window.toggleFullscreen();
                d.updateSizes();
                continue;
            }
            if (k == SDLK_F12) {
                // The picture does not exist yet; the next draw() captures it and then writes the
                // file.
                d.captureNext = true;
                d.f12Pending = true;
                continue;
            }
        }
        const Vec2 scale{d.window.pixelScaleX(), d.window.pixelScaleY()};
        d.inputBackend->handle(e, scale,
                               {static_cast<float>(d.width), static_cast<float>(d.height)},
                               toolsMouse, toolsKeys);
    }
    if (d.device && d.device->quitRequested()) keepGoing = false;
    const bool noSleep = d.device && d.device->sleepTimeout() == SleepTimeout::NeverSleep;
    // The two flags are equal exactly when SDL's state is the opposite of what the game wants, for
    // example no sleep wanted while the screen saver is enabled. SDL is called only then, not on
    // every pump.
    if (noSleep == static_cast<bool>(SDL_IsScreenSaverEnabled())) {
        if (noSleep)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    return keepGoing;
}

void DesktopHost::frame(float dt) {
    Impl& d = *impl_;
    if (!d.window.isOpen()) return;
    // Bad times become 0 and long ones are cut, so a 2 second stall advances the game by 0.1
    // seconds instead of one huge step.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    dt = std::min(dt, kMaxFrameSeconds);
    // Comes before the tick, so the game's code and the picture of this frame use the same size.
    d.updateSizes();
    d.engine.tick(dt);
    // A paused engine did not tick: its clock still holds the last frame's time.
    simulateParticles(d.engine, d.engine.paused() ? 0.0f : d.engine.clock().deltaTime(),
                      d.device->qualityLevel());
    const float ms = dt * 1000.0f;
    // Moves a tenth of the way to each new time: from 16 ms, a 26 ms frame gives 17 ms. The first
    // frame is taken as it is, so the figure does not climb slowly from 0.
    d.stats.frameMs = d.stats.frameMs <= 0 ? ms : d.stats.frameMs + (ms - d.stats.frameMs) * 0.1f;
    if (d.dynamicResolution) {
        d.renderScale.setPixelRatio(d.window.pixelScaleX());
        d.renderer.setRenderScale(d.renderScale.frame(ms));
    }
    d.stats.renderScale = d.renderer.renderScale();
    d.draw();
}

// Takes effect in the next draw(). F12 uses the same buffer, so a later F12 replaces the kept
// picture.
void DesktopHost::requestCapture() {
    impl_->captureNext = true;
}
const Picture& DesktopHost::capture() const {
    return impl_->captured;
}

bool DesktopHost::saveCapture(const std::string& path) const {
    const Picture& p = impl_->captured;
    std::string error;
    // Width 0 marks that no capture has happened yet.
    if (p.width <= 0) {
        log::error("Screenshot " + path + ": no frame was captured");
        return false;
    }
    if (!writePng(path, p.width, p.height, p.rgba.data(), error)) {
        log::error("Screenshot failed: " + error);
        return false;
    }
    return true;
}

void DesktopHost::setScreenshotDir(std::string dir) {
    impl_->screenshotDir = std::move(dir);
}
void DesktopHost::setInspectorVisible(bool visible) {
    impl_->inspector.visible = visible;
}
void DesktopHost::setDynamicResolution(bool on) {
    impl_->dynamicResolution = on;
    // frame() stops setting the scale once this is off, so the last reduced one would otherwise
    // remain.
    if (!on) impl_->renderer.setRenderScale(1);
}
void DesktopHost::addCjkFont(const std::string& path) {
    impl_->fonts.addCjkFont(path);
}
int DesktopHost::width() const {
    return impl_->width;
}
int DesktopHost::height() const {
    return impl_->height;
}
const FrameStats& DesktopHost::stats() const {
    return impl_->stats;
}

void DesktopHost::setModelsEnabled(bool enabled) {
    // Only detaches the library from the renderer; loaded models stay in memory for switching
    // back.
    impl_->renderer.setModels(enabled ? &impl_->models : nullptr);
}

void DesktopHost::waitForModels() {
    impl_->models.waitForModels();
}

void DesktopHost::modelsArrived() {
    impl_->models.modelsArrived();
}

void DesktopHost::holdModelPoses(float seconds) {
    impl_->renderer.holdModelPoses(seconds);
}

// Uses the render list of the last draw(), so it is empty before the first frame. Boxes come from
// bounding spheres and are therefore looser than the models' outlines.
std::vector<std::array<float, 4>> DesktopHost::modelScreenBoxes() const {
    std::vector<std::array<float, 4>> boxes;
    const RenderList& list = impl_->renderList;
    if (list.passes.empty()) return boxes;
    const CameraView& v = list.passes.front().view;
    for (std::uint32_t i : list.passes.front().visibleModels) {
        if (i >= list.models.size()) continue;
        const ModelItem& m = list.models[i];
        if (!m.animated) continue;
        Vec2 s;
        float depth = 0;
        // Drops models whose centre is not in front of the near plane; dividing by such a depth
        // would give a meaningless size.
        if (!v.project(m.center, s, depth) || depth <= v.nearClip) continue;
        // The sphere's half size on screen, as fractions of the screen's height and width.
        const float hy = m.radius / (2 * depth * v.tanHalfFovY);
        const float hx = hy / std::max(v.aspect, 1e-3f);
        const float x0 = std::clamp(s.x - hx, 0.0f, 1.0f), x1 = std::clamp(s.x + hx, 0.0f, 1.0f);
        // project() measures y from the bottom, the boxes from the top, hence 1 - s.y.
        const float y0 = std::clamp(1 - s.y - hy, 0.0f, 1.0f);
        const float y1 = std::clamp(1 - s.y + hy, 0.0f, 1.0f);
        // Clamping squeezes a box wholly off screen to zero width or height, and this leaves it
        // out.
        if (x1 > x0 && y1 > y0) boxes.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const auto& a, const auto& b) { return a[2] * a[3] > b[2] * b[3]; });
    return boxes;
}

}  // namespace jb::desktop
