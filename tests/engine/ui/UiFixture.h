#pragma once
// A small UI world: an engine with the UI system, one 1280x720 canvas and helpers that place
// widgets at exact screen rectangles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Binding.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace jb::test {

/// A behaviour whose operations record how bound calls reached it.
class Probe : public Behaviour {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void SetLevel(int level) { calls.push_back("SetLevel " + std::to_string(level)); }
    void SetVolume(float v) { calls.push_back("SetVolume " + std::to_string(v)); }
    void SetFlag(bool on) { calls.push_back(on ? "SetFlag on" : "SetFlag off"); }
    static void describe(TypeBuilder<Probe>& t) {
        t.name("Probe")
            .op("Ping", &Probe::Ping)
            .op("SetLevel", &Probe::SetLevel)
            .op("SetVolume", &Probe::SetVolume)
            .op("SetFlag", &Probe::SetFlag);
    }
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : ui(UiSystem::install(engine)) {
        log::setStderrEnabled(false);
        canvasObject = &engine.createObject("Canvas");
        canvas = &canvasObject->addComponent<Canvas>();
        probeObject = &engine.createObject("Probe");
        probe = &probeObject->addComponent<Probe>();
    }

    /// An object under parent (the canvas by default) covering r in screen pixels while the
    /// canvas scale is 1 (anchored and pivoted at the parent's top-left corner).
    GameObject& place(const std::string& name, Rect r, GameObject* parent = nullptr) {
        GameObject& o = engine.createObject(name, parent != nullptr ? parent : canvasObject);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        Vec2 parentMin{0, 0};
        if (parent != nullptr) parentMin = ui.screenRect(*parent)->min();
        rt.anchoredPosition = Vec2(r.x, r.y) - parentMin;
        rt.sizeDelta = {r.width, r.height};
        return o;
    }
    Button& button(const std::string& name, Rect r, GameObject* parent = nullptr) {
        GameObject& o = place(name, r, parent);
        auto& b = o.addComponent<Button>();
        b.clicked.add([this, name] { clicks.push_back(name); });
        return b;
    }
    Binding bind(std::string op, OpArg arg = {}) {
        return Binding{probeObject->ref(), "Probe", std::move(op), std::move(arg)};
    }

    LogCapture logs;
    Engine engine;
    UiSystem& ui;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    GameObject* probeObject = nullptr;
    Probe* probe = nullptr;
    /// Names of the buttons made with button(), in click order.
    std::vector<std::string> clicks;
};

}  // namespace jb::test
