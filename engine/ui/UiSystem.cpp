/*
 * Lays out the objects under each root canvas in screen pixels and drives pointer, focus, dropdown
 * lists and immediate-mode labels from that layout. visibleWidgets() walks the scene into a list
 * in drawing order, hit() searches that list from the back, and presses, scripted clicks and focus
 * moves all go through hit(). No layout is cached, so a query sees the scene as it is now, at the
 * cost of a new walk. The press, the open list, the focus and the running fades are kept as Refs
 * and looked up again at each use, because a click may free objects. Labels are accepted from
 * endFrame() until the next beginFrame().
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace jb {

namespace {

/// UI systems alive in this process, oldest first. gui::label has no engine at hand and finds
/// the system whose GUI pass is open here; main thread only, like the engine.
std::vector<UiSystem*>& liveSystems() {
    // A static inside the function is built at first use, so the list exists whenever the first
    // UiSystem registers itself.
    static std::vector<UiSystem*> systems;
    return systems;
}

// Asks for the component's own switch, not for the active state of its object. screenRect() can
// therefore lay out inactive objects too, while visibleWidgets() filters them through takesPart().
const Canvas* enabledCanvas(const GameObject& o) {
    for (const auto& c : o.components())
        if (const auto* canvas = dynamic_cast<const Canvas*>(c.get());
            canvas != nullptr && canvas->enabled() && !canvas->isBeingRemoved())
            return canvas;
    return nullptr;
}

/// The topmost object carrying an enabled canvas among o and its ancestors.
const GameObject* rootCanvasObject(const GameObject& o) {
    const GameObject* root = nullptr;
    // The walk goes on to the top instead of stopping at the first canvas, so a nested canvas
    // gives way to the outer one. visibleWidgets() makes the same choice from the other end; the
    // two must agree or rectangles would differ.
    for (const GameObject* a = &o; a != nullptr; a = a->parent())
        if (enabledCanvas(*a) != nullptr) root = a;
    return root;
}

bool takesPart(const GameObject& o) {
    return o.activeInHierarchy() && !o.isBeingRemoved();
}

// Decides which objects enter the widget list. A Selectable counts without any image or text,
// since it may have a built-in look and has to be in the list to be hit.
bool hasDrawable(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        const Component* p = c.get();
        if (dynamic_cast<const Image*>(p) || dynamic_cast<const Text*>(p) ||
            dynamic_cast<const Selectable*>(p))
            return true;
    }
    return false;
}

/// The widget that answers the pointer on o: the first interactable one, else the first
/// running one; null when o carries none.
Selectable* selectableOn(const GameObject& o) {
    Selectable* fallback = nullptr;
    for (const auto& c : o.components()) {
        auto* s = dynamic_cast<Selectable*>(c.get());
        if (s == nullptr || !s->isActiveAndEnabled()) continue;
        if (s->interactable) return s;
        if (fallback == nullptr) fallback = s;
    }
    return fallback;
}

// Such an image stops the pointer from reaching what lies behind it, even when no widget answers;
// hit() relies on this.
bool hasRaycastImage(const GameObject& o) {
    for (const auto& c : o.components())
        if (const auto* img = dynamic_cast<const Image*>(c.get());
            img != nullptr && img->raycastTarget && img->isActiveAndEnabled())
            return true;
    return false;
}

/// Layout state while walking down from a canvas: the object's rectangle in layout units in
/// its parent's (unscaled) frame, and the map from that frame to screen pixels (t + s * q),
/// which carries the canvas scale and every ancestor's local scale about its pivot.
struct Node {
    Rect local;
    // A component may be negative when an object is mirrored by its local scale; withMinimumSize()
    // and toScreen() allow for that.
    Vec2 s{1, 1};
    Vec2 t{0, 0};
    /// The root canvas's minimum touch size in screen pixels (0: none).
    float minTouch = 0;
};

/// A root canvas lays out over the screen's safe area (origin: its top-left corner); its
/// widgets are at least the larger of its own and the screen's minimum touch size.
Node rootNode(const Canvas& canvas, const Screen& area, Vec2 origin, float minTouch) {
    // Dividing by the canvas scale turns pixels into layout units: an area 1920 wide at scale 2 is
    // laid out as 960 units.
    const float k = canvas.scaleFor(area);
    return {{0, 0, area.width / k, area.height / k},
            {k, k},
            origin,
            std::max(canvas.minTouchPixels(), minTouch)};
}

/// Grows r about its pivot until it covers at least minPx screen pixels each way at scale s.
Rect withMinimumSize(Rect r, Vec2 pivot, Vec2 s, float minPx) {
    // The sign of the scale does not matter for a size, hence abs. An axis scaled to 0 is left
    // alone, which also avoids dividing by 0.
    const Vec2 k = glm::abs(s);
    if (k.x > 0 && r.width * k.x < minPx) {
        // Width 40 at scale 0.5 covers 20 pixels. For a minimum of 48 it needs 96 units, so grow
        // is 56, and with pivot 0.5 the left edge moves out by 28.
        const float grow = minPx / k.x - r.width;
        r.x -= pivot.x * grow;
        r.width += grow;
    }
    if (k.y > 0 && r.height * k.y < minPx) {
        const float grow = minPx / k.y - r.height;
        r.y -= pivot.y * grow;
        r.height += grow;
    }
    return r;
}

// One step down the tree, shared by screenRect() and visibleWidgets() so that both give the same
// rectangle. An object without a RectTransform takes its parent's whole rectangle and scales about
// the centre.
Node childNode(const Node& parent, const GameObject& o) {
    const auto* rt = o.getComponent<RectTransform>();
    Rect r = rt != nullptr ? rt->layout(parent.local) : parent.local;
    const Vec2 pivot = rt != nullptr ? rt->pivot : Vec2(0.5f);
    const Vec2 l(o.localScale().x, o.localScale().y);
    // Done before the node is returned, so children are laid out inside the enlarged rectangle.
    // Growing about the pivot leaves pv below unchanged.
    if (parent.minTouch > 0) {
        const Selectable* sel = selectableOn(o);
        if (sel != nullptr && sel->interactable)
            r = withMinimumSize(r, pivot, parent.s * l, parent.minTouch);
    }
    const Vec2 pv = r.min() + pivot * r.size();
    // Scaling by l about pv maps q to pv + l * (q - pv); put through the parent's map, the
    // constant part becomes the new t. With parent t 0 and s 2, l 0.5 and pv 100, the result is s
    // 1 and t 100, and the pivot stays at pixel 200.
    return {r, parent.s * l, parent.t + parent.s * pv * (Vec2(1) - l), parent.minTouch};
}

Rect toScreen(const Node& n) {
    // A negative scale swaps the corners, so they are sorted before a rectangle is made of them.
    const Vec2 a = n.t + n.s * n.local.min();
    const Vec2 b = n.t + n.s * n.local.max();
    return Rect::fromMinMax(glm::min(a, b), glm::max(a, b));
}

}  // namespace

/// The layout of a root canvas on the UI system's screen, safe area and touch minimum.
Node rootLayout(const UiSystem& ui, const Canvas& canvas) {
    // layoutArea() keeps the full size on an axis whose insets it ignores. Comparing sizes shows
    // which axes shrank, and only those move the origin; otherwise an ignored inset would still
    // shift the canvas.
    const Screen area = ui.layoutArea();
    const Vec2 origin{area.width < ui.screen().width ? ui.safeArea().left : 0.0f,
                      area.height < ui.screen().height ? ui.safeArea().top : 0.0f};
    return rootNode(canvas, area, origin, ui.minimumTouchSize());
}

// --- Set-up -------------------------------------------------------------------------------------

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    engine_.addSystem(this);
    liveSystems().push_back(this);
}

// Undoes both registrations, which hold plain pointers to this object. The engine is called here,
// so it must still be alive.
UiSystem::~UiSystem() {
    engine_.removeSystem(this);
    std::erase(liveSystems(), this);
}

UiSystem& UiSystem::install(Engine& engine) {
    // A second call returns the system already there; another one would register with the engine
    // and handle the same frames twice.
    if (UiSystem* ui = engine.extension<UiSystem>()) return *ui;
    return engine.emplaceExtension<UiSystem>(engine);
}

bool UiSystem::setScreenSize(int width, int height) {
    // A refused size leaves the previous one in force, so layout goes on with a usable area.
    if (width < 1 || height < 1) {
        log::warning("UI: screen size " + std::to_string(width) + "x" + std::to_string(height) +
                     " refused; keeping " + std::to_string(screen_.width) + "x" +
                     std::to_string(screen_.height));
        return false;
    }
    screen_.width = width;
    screen_.height = height;
    return true;
}

void UiSystem::setSafeArea(const ScreenInsets& insets) {
    // NaN, infinite and negative insets count as 0, which keeps them out of the sums in
    // layoutArea().
    auto usable = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    safeArea_ = {usable(insets.left), usable(insets.top), usable(insets.right),
                 usable(insets.bottom)};
}

void UiSystem::setMinimumTouchSize(float pixels) {
    minTouch_ = std::isfinite(pixels) && pixels > 0 ? pixels : 0.0f;
}

Screen UiSystem::layoutArea() const {
    // Insets that would leave less than a quarter of the screen are ignored on that axis.
    Screen area = screen_;
    const float w = static_cast<float>(screen_.width) - safeArea_.left - safeArea_.right;
    const float h = static_cast<float>(screen_.height) - safeArea_.top - safeArea_.bottom;
    // On a screen 1000 wide, insets of 50 and 30 leave 920, which is used. Insets of 400 and 400
    // leave 200, less than 250, so the width stays 1000. The height is decided separately.
    if (w >= screen_.width / 4.0f) area.width = std::max(1, static_cast<int>(w));
    if (h >= screen_.height / 4.0f) area.height = std::max(1, static_cast<int>(h));
    return area;
}

// --- Layout -------------------------------------------------------------------------------------

float UiSystem::canvasScale(const Canvas& canvas) const {
    return canvas.scaleFor(layoutArea());
}

std::optional<Rect> UiSystem::screenRect(const GameObject& obj) const {
    // Without an enabled canvas on the object or above it there is no layout, hence no rectangle.
    // For the root canvas itself the chain stays empty and the result is the whole layout area.
    const GameObject* root = rootCanvasObject(obj);
    if (root == nullptr) return std::nullopt;
    std::vector<const GameObject*> chain;  // obj up to (not including) the root canvas
    for (const GameObject* a = &obj; a != root; a = a->parent()) chain.push_back(a);
    Node node = rootLayout(*this, *enabledCanvas(*root));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) node = childNode(node, **it);
    return toScreen(node);
}

std::vector<VisibleWidget> UiSystem::visibleWidgets() const {
    // Root canvases in hierarchy order, then stably by sort order.
    std::vector<const GameObject*> canvases;
    // A lambda cannot name itself, so it is handed itself as the first argument to recurse.
    auto findCanvases = [&](auto&& self, const GameObject& o) -> void {
        if (!takesPart(o)) return;
        if (enabledCanvas(o) != nullptr) {
            // The search stops here: a canvas further down is walked as part of this one and its
            // own sort order has no effect.
            canvases.push_back(&o);
            return;
        }
        for (const auto& ch : o.children()) self(self, *ch);
    };
    for (const GameObject* r : engine_.roots()) findCanvases(findCanvases, *r);
    // The stable sort keeps hierarchy order among canvases of equal sort order, so their stacking
    // does not change from call to call.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const GameObject* a, const GameObject* b) {
                         return enabledCanvas(*a)->sortOrder < enabledCanvas(*b)->sortOrder;
                     });

    std::vector<VisibleWidget> out;
    for (const GameObject* root : canvases) {
        const Canvas& canvas = *enabledCanvas(*root);
        const float scale = canvasScale(canvas);
        const float minFont =
            std::isfinite(canvas.minFontSize) && canvas.minFontSize > 0 ? canvas.minFontSize : 0.0f;
        auto walk = [&](auto&& self, const GameObject& o, const Node& node) -> void {
            // A parent is added before its children, so children are drawn over it and hit() meets
            // them first. The entries are plain pointers: do not use the list after code has run
            // that may free objects.
            if (hasDrawable(o))
                out.push_back({const_cast<GameObject*>(&o), toScreen(node), scale, canvas.sortOrder,
                               -1, minFont});
            for (const auto& ch : o.children())
                if (takesPart(*ch)) self(self, *ch, childNode(node, *ch));
        };
        walk(walk, *root, rootLayout(*this, canvas));
    }

    // Rows go to the very end, above all canvases whatever their sort order. They appear only if
    // the dropdown itself is in the list, so a list whose dropdown is not shown disappears with
    // it.
    if (Dropdown* d = openDropdown(); d != nullptr && d->isActiveAndEnabled()) {
        auto it = std::find_if(out.begin(), out.end(), [d](const VisibleWidget& w) {
            return w.object == &d->gameObject();
        });
        if (it != out.end()) {
            // Copied, because push_back may move the vector's storage and leave the iterator
            // dangling.
            const VisibleWidget head = *it;
            for (int i = 0; i < static_cast<int>(d->options().size()); ++i)
                out.push_back({head.object, optionRect(*d, i), head.scale, head.sortOrder, i,
                               head.minFontSize});
        }
    }
    return out;
}

std::optional<Rect> UiSystem::sliderFillRect(const Slider& slider) const {
    // A slider with a fill object reports where that object is laid out; the arithmetic below
    // serves sliders without one.
    if (const RectTransform* fill = slider.fillRect.get()) return screenRect(fill->gameObject());
    const std::optional<Rect> r = screenRect(slider.gameObject());
    if (!r) return std::nullopt;
    const float t = slider.normalizedValue();
    switch (slider.direction) {
        case SliderDirection::LeftToRight:
            return Rect{r->x, r->y, r->width * t, r->height};
        case SliderDirection::RightToLeft:
            return Rect{r->xMax() - r->width * t, r->y, r->width * t, r->height};
        case SliderDirection::TopToBottom:
            return Rect{r->x, r->y, r->width, r->height * t};
        case SliderDirection::BottomToTop:
            // Grows from the bottom edge: y 100, height 200 and t 0.25 give y 300 - 50 = 250 and
            // height 50.
            return Rect{r->x, r->yMax() - r->height * t, r->width, r->height * t};
    }
    return r;
}

Rect UiSystem::optionRect(const Dropdown& dropdown, int index) const {
    const Rect r = screenRect(dropdown.gameObject()).value_or(Rect{});
    const float n = static_cast<float>(dropdown.options().size());
    float top = r.yMax();
    // Below the dropdown, or above it when only that fits on the screen.
    if (top + n * r.height > static_cast<float>(screen_.height) && r.y - n * r.height >= 0)
        top = r.y - n * r.height;
    // Rows are as tall as the dropdown. On a screen 600 high, a dropdown at y 500, 40 high with 5
    // options, would reach 740, so the list starts at 500 - 200 = 300 and row 2 lies at 380. If
    // neither side has room, the list stays below.
    return {r.x, top + static_cast<float>(index) * r.height, r.width, r.height};
}

Dropdown* UiSystem::openDropdown() const {
    return dynamic_cast<Dropdown*>(openDropdown_.get());
}

void UiSystem::setOpenDropdown(Dropdown* dropdown) {
    Dropdown* previous = openDropdown();
    // The new state is stored before the previous list is hidden, so whatever hide() sets off
    // already finds the new dropdown here. Setting the dropdown that is already open does not hide
    // it.
    openDropdown_ = dropdown != nullptr ? dropdown->ref() : Ref<Component>();
    if (previous != nullptr && previous != dropdown) previous->hide();
}

// --- Hit-testing and the pointer ------------------------------------------------------------

UiSystem::Hit UiSystem::hit(Vec2 p) const {
    const std::vector<VisibleWidget> list = visibleWidgets();
    // Drawing order read backwards: the first entry that catches the pointer is the topmost one.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // Option rows are left out because pointerDown() and pointerUp() test them through
        // optionAt().
        if (it->option >= 0 || !it->rect.contains(p)) continue;
        GameObject* o = it->object;
        Selectable* own = selectableOn(*o);
        // Texts, and disabled widgets without a raycast image, let the pointer through to what
        // lies behind them.
        const bool catches = (own != nullptr && own->interactable) || hasRaycastImage(*o);
        if (!catches) continue;
        const GameObject* root = rootCanvasObject(*o);
        for (GameObject* a = o; a != nullptr; a = a->parent()) {
            // The nearest widget upwards answers, so a press on an icon inside a button reaches
            // the button. If that widget is disabled the target is null, yet the pointer is still
            // caught and does not fall through. The object is returned as well, so that
            // clickObject() can name what is in the way.
            if (Selectable* s = selectableOn(*a)) return {s->interactable ? s : nullptr, o};
            if (a == root) break;
        }
        return {nullptr, o};
    }
    return {};
}

Selectable* UiSystem::hitTest(Vec2 p) const {
    return hit(p).target;
}

std::optional<Vec2> UiSystem::tapPoint(const GameObject& obj) const {
    if (!obj.activeInHierarchy()) return std::nullopt;
    const std::optional<Rect> r = screenRect(obj);
    if (!r) return std::nullopt;
    const Selectable* s = hitTest(r->center());
    // The hit has to land on obj's own widget. A label inside a button gives no point, because the
    // target there belongs to the button, and neither does a widget covered at its centre.
    if (s == nullptr || &s->gameObject() != &obj) return std::nullopt;
    return r->center();
}

int UiSystem::optionAt(const Dropdown& dropdown, Vec2 p) const {
    for (int i = 0; i < static_cast<int>(dropdown.options().size()); ++i)
        if (optionRect(dropdown, i).contains(p)) return i;
    return -1;
}

void UiSystem::cancelPress() {
    // The widget's flag is cleared first, while pressed_ still leads to it. Nothing is activated.
    if (auto* s = dynamic_cast<Selectable*>(pressed_.get())) s->pressed_ = false;
    pressed_ = Ref<Component>();
    pressedOption_ = -1;
}

void UiSystem::pointerDown(Vec2 p) {
    // Ends a press whose release did not arrive, so that no widget stays drawn as pressed.
    cancelPress();
    // While a list is open it takes the whole press: either one of its rows is hit or the list
    // closes, and no widget behind it is pressed.
    if (Dropdown* d = openDropdown()) {
        const int row = d->isActiveAndEnabled() ? optionAt(*d, p) : -1;
        if (row >= 0) {
            // The row is remembered along with the dropdown, since the release must fall on the
            // same row. The dropdown's own pressed flag stays off.
            pressed_ = d->ref();
            pressedOption_ = row;
            return;
        }
        d->hide();  // a press beside an open list only closes it
        return;
    }
    Selectable* s = hitTest(p);
    if (s == nullptr) return;
    // The press is recorded before the widget is told, so code run by pointerPressed() sees it; s
    // is not used after that call.
    pressed_ = s->ref();
    s->pressed_ = true;
    if (auto r = screenRect(s->gameObject())) s->pointerPressed(p, *r);
}

void UiSystem::pointerMove(Vec2 p) {
    auto* s = dynamic_cast<Selectable*>(pressed_.get());
    if (s == nullptr || pressedOption_ >= 0) return;
    // A widget disabled while held loses its press, so a later release does not activate it.
    if (!s->isInteractable()) {
        cancelPress();
        return;
    }
    // Leaving the widget turns off its pressed look but keeps the press, so coming back turns it
    // on again. Drags are still reported outside, which lets a slider follow a pointer that strays
    // off it.
    s->pressed_ = hitTest(p) == s;
    if (auto r = screenRect(s->gameObject())) s->pointerDragged(p, *r);
}

bool UiSystem::pointerUp(Vec2 p) {
    auto* s = dynamic_cast<Selectable*>(pressed_.get());
    // The widget and row are read before cancelPress() clears them. The press has to end before
    // activation, as activation may free the widget or start something new.
    const int row = pressedOption_;
    cancelPress();
    if (s == nullptr) return false;
    if (row >= 0) {
        auto* d = dynamic_cast<Dropdown*>(s);
        // The release counts if the list is still open and the pointer is over the row where the
        // press began; sliding to another row selects nothing.
        if (d == nullptr || !d->expanded() || optionAt(*d, p) != row) return false;
        d->hide();
        d->setValue(row);  // may free d: nothing touches it afterwards
        return true;
    }
    // Releasing away from the widget, or after something has covered it, drops the click.
    if (hitTest(p) != s) return false;
    s->activate();  // may free s
    return true;
}

bool UiSystem::click(Vec2 p) {
    pointerDown(p);
    return pointerUp(p);
}

bool UiSystem::clickObject(std::string_view path) {
    const std::string name(path);
    GameObject* o = engine_.findPath(path);
    // A bare name that is not found as a path is looked up by name; anything with a slash must
    // match as a path.
    if (o == nullptr && path.find('/') == std::string_view::npos) o = engine_.find(path);
    if (o == nullptr) {
        log::warning("UI click: no object " + name);
        return false;
    }
    if (!o->activeInHierarchy()) {
        log::warning("UI click: " + name + " is inactive");
        return false;
    }
    Selectable* s = selectableOn(*o);
    if (s == nullptr) {
        log::warning("UI click: " + name + " has no button, toggle, slider or dropdown");
        return false;
    }
    if (!s->interactable) {
        log::warning("UI click: " + name + " is not interactable");
        return false;
    }
    const std::optional<Rect> r = screenRect(*o);
    // The centre test serves to reject a rectangle without area, which a pointer could not hit.
    if (!r || !r->contains(r->center())) {
        log::warning("UI click: " + name + " has no area on screen");
        return false;
    }
    // Follows pointerDown(), where a press beside the rows just closes the list. Clicking the open
    // dropdown itself is meant to close it and so counts as success, whereas another widget did
    // not get its click, and the caller learns this from false.
    if (Dropdown* open = openDropdown()) {
        if (open == s) {
            open->hide();
            return true;
        }
        open->hide();
        log::warning("UI click: a dropdown list was open; the click on " + name +
                     " only closed it");
        return false;
    }
    // Tested before any press is sent, so a covered widget leaves the scene untouched and the
    // warning can name what covers it.
    const Hit h = hit(r->center());
    if (h.target != s) {
        log::warning("UI click: " + name + " is covered by " +
                     (h.caught != nullptr ? h.caught->path() : std::string("nothing")));
        return false;
    }
    return click(r->center());
}

bool UiSystem::clickDropdownOption(std::string_view path, int index) {
    const std::string name(path);
    GameObject* o = engine_.findPath(path);
    if (o == nullptr && path.find('/') == std::string_view::npos) o = engine_.find(path);
    auto* d = o != nullptr ? o->getComponent<Dropdown>() : nullptr;
    if (d == nullptr) {
        log::warning("UI click: no dropdown " + name);
        return false;
    }
    if (index < 0 || index >= static_cast<int>(d->options().size())) {
        log::warning("UI click: " + name + " has no option " + std::to_string(index));
        return false;
    }
    // A closed list is first opened by a click on the dropdown, under the same checks as any
    // scripted click.
    if (!d->expanded() && !clickObject(path)) return false;
    // The click may have worked without leaving the list open; there would then be no rows to hit.
    if (!d->expanded()) return false;
    return click(optionRect(*d, index).center());
}

// --- Focus ----------------------------------------------------------------------------------

std::vector<GameObject*> UiSystem::focusOrder() const {
    std::vector<std::pair<Rect, GameObject*>> items;
    for (const VisibleWidget& w : visibleWidgets()) {
        if (w.option >= 0) continue;
        Selectable* s = selectableOn(*w.object);
        if (s == nullptr || !s->isInteractable() || &s->gameObject() != w.object) continue;
        // Keeps a widget only if a click at its centre would reach it, so focus does not land on
        // something hidden behind a panel.
        if (!w.rect.contains(w.rect.center()) || hit(w.rect.center()).target != s) continue;
        items.emplace_back(w.rect, w.object);
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        // Centres are put into bands 8 pixels high, so widgets slightly out of line count as one
        // row and go left to right: y 101 and 106 both give 13. Testing for a difference below 8
        // instead would not be a consistent order, which the sort requires.
        const float ay = std::round(a.first.center().y / 8),
                    by = std::round(b.first.center().y / 8);
        if (ay != by) return ay < by;
        return a.first.center().x < b.first.center().x;
    });
    std::vector<GameObject*> out;
    out.reserve(items.size());
    for (const auto& it : items) out.push_back(it.second);
    return out;
}

void UiSystem::moveFocus(int step) {
    const std::vector<GameObject*> items = focusOrder();
    if (items.empty()) {
        focus_ = {};
        return;
    }
    // If the focused object is not in the order, at stays -1: a forward step then starts at the
    // first widget and a backward step at the last.
    int at = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == focus_.get()) at = static_cast<int>(i);
    const int n = static_cast<int>(items.size());
    // The remainder keeps the sign of its left side in C++, so n is added before the second one.
    // With 4 items, stepping -1 from 0 gives -1, then 3.
    const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    focus_ = items[static_cast<std::size_t>(next)];
}

GameObject* UiSystem::focused() const {
    GameObject* o = focus_.get();
    // An inactive object is reported as no focus, but focus_ is left as it is, so the object has
    // the focus again if it is reactivated before something else changes it.
    if (o == nullptr || !o->activeInHierarchy()) return nullptr;
    return o;
}

bool UiSystem::clickFocused() {
    GameObject* o = focused();
    if (o == nullptr) {
        focus_ = {};
        return false;
    }
    const std::optional<Rect> r = screenRect(*o);
    if (!r) return false;
    // The result is ignored: true from this method means that a click was sent, not that a widget
    // was activated. The click may free o, so it is not touched afterwards.
    click(r->center());
    refocusIfGone();
    return true;
}

void UiSystem::refocusIfGone() {
    // Without a focus to begin with none is given, so a click does not bring up a focus outline by
    // itself.
    if (!focus_) return;
    const std::vector<GameObject*> items = focusOrder();
    if (std::find(items.begin(), items.end(), focus_.get()) != items.end()) return;
    focus_ = {};
    // The old object is not in the order, so this picks the first widget, or leaves the focus
    // empty when there is none.
    moveFocus(1);
}

bool UiSystem::back() {
    const std::vector<VisibleWidget> widgets = visibleWidgets();
    // From the topmost down, so the back button of the front panel wins. One that is disabled or
    // covered is passed over and the search goes on below it.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        if (it->option >= 0 || it->object->getComponent<BackButton>() == nullptr) continue;
        Selectable* s = selectableOn(*it->object);
        if (s == nullptr || !s->isInteractable()) continue;
        if (hit(it->rect.center()).target != s) continue;
        // The click may free objects in the list, so the loop is left right after it.
        const bool clicked = click(it->rect.center());
        refocusIfGone();
        return clicked;
    }
    return false;
}

bool UiSystem::nudgeFocused(int direction) {
    GameObject* o = focused();
    Slider* slider = o ? o->getComponent<Slider>() : nullptr;
    if (slider == nullptr || !slider->isInteractable() || direction == 0) return false;
    // One nudge is a tenth of the range: 5 for a slider from 0 to 50. Only the sign of direction
    // matters.
    const float step = (slider->maxValue() - slider->minValue()) / 10;
    slider->setValue(slider->value() + (direction > 0 ? step : -step));
    return true;
}

// --- Frame hooks ----------------------------------------------------------------------------

void UiSystem::beginFrame() {
    // Closes the pass but keeps the labels collected in it; they stay until endFrame() clears
    // them.
    guiPassOpen_ = false;
}

void UiSystem::endFrame() {
    const Clock& clock = engine_.clock();
    // A fade leaves the list when its image is gone or advanceFade() reports that nothing is left
    // to do.
    std::erase_if(fades_, [&clock](const Ref<Image>& r) {
        Image* img = r.get();
        return img == nullptr || !img->advanceFade(clock);
    });
    // The old labels go before the pass opens, so the list holds those of a single pass.
    labels_.clear();
    guiPassOpen_ = true;
}

void UiSystem::beforeSceneUnload() {
    cancelPress();
    // The reference is dropped without calling hide(), unlike in setOpenDropdown(), so the
    // dropdown is not called while its scene is about to go.
    openDropdown_ = Ref<Component>();
    guiPassOpen_ = false;
}

void UiSystem::trackFade(Image& image) {
    // An image listed twice would have its fade advanced twice per frame.
    for (const auto& r : fades_)
        if (r.get() == &image) return;
    fades_.emplace_back(&image);
}

void UiSystem::addLabel(LabelCommand label) {
    // Does not test whether the pass is open; gui::label does that before calling.
    labels_.push_back(std::move(label));
}

void UiSystem::warnLabelOutsideGuiPass() {
    // One warning per system, since a misplaced label call is likely to repeat in each frame.
    if (warnedLabel_) return;
    warnedLabel_ = true;
    log::warning("gui::label called outside the GUI pass; label dropped");
}

// --- Immediate-mode labels ----------------------------------------------------------------

void gui::label(const Rect& rect, std::string_view text, const LabelStyle& style) {
    auto& systems = liveSystems();
    // Newest system first: if several have their pass open, the label goes to the one created
    // last.
    for (auto it = systems.rbegin(); it != systems.rend(); ++it) {
        if ((*it)->guiPassOpen()) {
            (*it)->addLabel({rect, std::string(text), style});
            return;
        }
    }
    if (!systems.empty()) {
        systems.back()->warnLabelOutsideGuiPass();
        return;
    }
    // With no system to hold the flag, a static one limits this warning to once per process.
    static bool warned = false;
    if (!warned) {
        warned = true;
        log::warning("gui::label called without a UI system; label dropped");
    }
}

}  // namespace jb
