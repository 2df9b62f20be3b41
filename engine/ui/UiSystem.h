#pragma once
// The UI system: screen size, layout, draw order, hit-testing, pointer handling, image fades
// and the per-frame list of immediate-mode labels. Drawing is the renderer's business; it
// reads visibleWidgets() and labels() after each frame.
//
// Install once per engine with UiSystem::install(engine) (an engine extension that is also a
// System; add it after the other systems so its end-of-frame hook runs last).
//
// DRAW ORDER. Root canvases (a Canvas with no canvas above it, active and enabled) draw in
// increasing sortOrder; equal sort orders keep hierarchy order (scene roots, then objects kept
// across loads). Inside a canvas objects draw depth first: a parent before its children, a
// child before its later siblings, so later siblings are on top. Inactive objects and their
// subtrees are not drawn. An open dropdown's option list draws over everything.
//
// HIT-TESTING. A press at a point goes to the topmost drawn object under it that catches the
// pointer: one with an interactable widget (Button, Toggle, Slider, Dropdown) or with an Image
// whose raycastTarget is set. Text, images without raycastTarget and widgets that are not
// interactable let the pointer through. From the object that caught it, the press goes to the
// nearest widget on that object or its ancestors (so pressing a button's icon presses the
// button); when that nearest widget is not interactable, or there is none (a panel's
// background), the press is absorbed and nothing beneath is reached.
//
// FOCUS. Keyboard and pad users move a focus over the widgets they could click: the drawn,
// interactable widgets that a press at their centre would reach (a widget behind a modal panel
// is skipped), ordered by rows from the top (centres within 8 pixels of height share a row),
// left to right within a row. back() clicks the topmost drawn button marked BackButton that a
// press would reach. When a focused click or back() takes the focused widget off the screen (a
// panel switch), the focus moves to the first widget of what is shown now, so keyboard and pad
// players keep a focus from panel to panel.
//
// CLICKS. A click is a press and a release on the same widget. Releasing over anything else
// cancels it. A slider takes its value from the pointer on the press and while it moves.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiTypes.h"

namespace jb {

class Canvas;
class Dropdown;
class Image;
class Selectable;
class Slider;

/// Screen edges the HUD keeps clear of (a phone's notch and rounded corners), in pixels.
struct ScreenInsets {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

/// One drawn UI object, in draw order.
struct VisibleWidget {
    /// The object; read its Image, Text, Button, Toggle, Slider or Dropdown to draw it.
    GameObject* object = nullptr;
    /// Screen pixels, top-left origin.
    Rect rect;
    /// Screen pixels per layout unit of its canvas (scale font sizes and borders by it).
    float scale = 1;
    /// Sort order of its root canvas.
    int sortOrder = 0;
    /// -1 for the object itself; otherwise this entry is row `option` of the open option list
    /// of the Dropdown on object.
    int option = -1;
    /// Smallest font size to draw its text at, screen pixels (its root canvas's minFontSize).
    float minFontSize = 0;
};

class UiSystem : public System {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// Returns the engine's UI system, creating and adding it on first use.
    static UiSystem& install(Engine& engine);

    Engine& engine() const { return engine_; }

    // --- Screen ---------------------------------------------------------------------------------

    const Screen& screen() const { return screen_; }
    /// Sets the screen size in pixels (the app: on window resize). Sizes below 1 pixel are
    /// refused with a warning.
    bool setScreenSize(int width, int height);
    /// Root canvases lay out inside the screen minus these insets (default none). Negative or
    /// non-finite insets count as 0; insets that would leave under a quarter of the screen on
    /// an axis are ignored on that axis.
    void setSafeArea(const ScreenInsets& insets);
    const ScreenInsets& safeArea() const { return safeArea_; }
    /// Smallest width and height of every interactable widget, screen pixels, on top of each
    /// canvas's own minTouchSize (default 0: the canvases' alone). A phone's browser sets it to
    /// a thumb's width.
    void setMinimumTouchSize(float pixels);
    float minimumTouchSize() const { return minTouch_; }
    /// The screen rectangle's size root canvases lay out over (the screen minus the safe area).
    Screen layoutArea() const;

    // --- Layout
    // -----------------------------------------------------------------------------------

    /// Screen pixels per layout unit of a canvas on the current screen.
    float canvasScale(const Canvas& canvas) const;
    /// An object's rectangle in screen pixels, whether or not it is active; empty when the
    /// object is not below an enabled canvas.
    std::optional<Rect> screenRect(const GameObject& obj) const;
    /// Every drawn object carrying an enabled Image, Text or widget, in draw order (see the top
    /// of this header), followed by the open dropdown's option rows.
    std::vector<VisibleWidget> visibleWidgets() const;
    /// The part of a slider's rectangle its value fills, in screen pixels: its fillRect
    /// object's rectangle when it has one, otherwise its own rectangle cut at the value's
    /// fraction along its direction. Empty when the slider is not below an enabled canvas.
    std::optional<Rect> sliderFillRect(const Slider& slider) const;
    /// Screen rectangle of row index of a dropdown's option list (open or not).
    Rect optionRect(const Dropdown& dropdown, int index) const;
    /// The dropdown whose option list is open, or null.
    Dropdown* openDropdown() const;

    // --- Pointer (screen pixels, top-left origin) ------------------------------------------

    /// The widget a press at p would reach, or null (nothing there, or absorbed). Ignores an
    /// open option list.
    Selectable* hitTest(Vec2 p) const;
    /// Where a finger would press obj's widget: the centre of its rectangle, when obj is active
    /// and a press there reaches the widget on it (nothing covers it); empty otherwise.
    std::optional<Vec2> tapPoint(const GameObject& obj) const;
    /// A press begins at p.
    void pointerDown(Vec2 p);
    /// The pressed pointer moved to p (drags sliders; updates the pressed look).
    void pointerMove(Vec2 p);
    /// The press ends at p; returns true when it completed a click.
    bool pointerUp(Vec2 p);
    /// Press and release at p; returns true when that clicked a widget.
    bool click(Vec2 p);
    /// Clicks the centre of a widget's object found by path ("Canvas/Panel/btnPlay") or by
    /// name, through the same hit-testing as the pointer: an inactive, non-interactable or
    /// covered widget is not clicked (a warning says why). An open option list closes instead,
    /// unless path names its dropdown. Returns true when the widget was clicked.
    bool clickObject(std::string_view path);
    /// Opens the dropdown found by path if needed and clicks its option row index. Returns true
    /// when the row was clicked.
    bool clickDropdownOption(std::string_view path, int index);

    // --- Keyboard and pad focus ----------------------------------------------------------------

    /// The widgets the focus can visit now, in focus order (see FOCUS above).
    std::vector<GameObject*> focusOrder() const;
    /// Moves the focus step places along focusOrder (wrapping); from no focus, +1 goes to the
    /// first widget and -1 to the last. With nothing to focus the focus is cleared.
    void moveFocus(int step);
    /// The focused widget's object, or null (also once it left the screen or stopped being
    /// reachable).
    GameObject* focused() const;
    void clearFocus() { focus_ = {}; }
    /// Clicks the focused widget through hit-testing; false when nothing is focused.
    bool clickFocused();
    /// Clicks the topmost reachable BackButton; false when there is none.
    bool back();
    /// Moves the focused slider a tenth of its range up (direction > 0) or down; false when
    /// the focus is not on an interactable slider.
    bool nudgeFocused(int direction);

    // --- Immediate-mode labels ----------------------------------------------------------------

    /// The labels of the last GUI pass, in call order.
    const std::vector<LabelCommand>& labels() const { return labels_; }
    /// True during the GUI pass (from this system's end-of-frame hook to the end of the frame).
    bool guiPassOpen() const { return guiPassOpen_ && engine_.inFrame(); }

    // --- System hooks ---------------------------------------------------------------------------

    void beginFrame() override;
    void endFrame() override;
    void beforeSceneUnload() override;

    // --- Used by the widgets and gui::label ------------------------------------------------
    void trackFade(Image& image);
    void setOpenDropdown(Dropdown* dropdown);
    void addLabel(LabelCommand label);
    /// Logs the outside-the-GUI-pass warning once per UI system.
    void warnLabelOutsideGuiPass();

private:
    struct Hit {
        Selectable* target = nullptr;
        GameObject* caught = nullptr;
    };
    Hit hit(Vec2 p) const;
    void refocusIfGone();
    int optionAt(const Dropdown& dropdown, Vec2 p) const;
    void cancelPress();

    Engine& engine_;
    Screen screen_;
    ScreenInsets safeArea_;
    float minTouch_ = 0;
    Ref<Component> pressed_;
    int pressedOption_ = -1;
    Ref<Component> openDropdown_;
    Ref<GameObject> focus_;
    std::vector<Ref<Image>> fades_;
    std::vector<LabelCommand> labels_;
    bool guiPassOpen_ = false;
    bool warnedLabel_ = false;
};

}  // namespace jb
