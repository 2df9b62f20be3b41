/*
 * Gathers raw device events in a queue and turns them, once a frame, into steady state for the
 * game to poll. The event calls check their arguments and append; beginFrame() then ends the
 * one-frame flags, applies the queue, works out the actions and lets the on-screen controls take
 * touches and bound keys. A press and release that arrive together are spread over two frames so
 * that both are seen, and whatever waits keeps its order per key, button or touch. key() and
 * axis() answer from the on-screen controls, the keyboard queries from the raw keys. Zones, layers
 * and modals are held as Refs, which may go null and are checked at each use.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/Controls.h"
#include "engine/input/TouchControls.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace jb {

// --- Key names ----------------------------------------------------------------------------------

namespace {

struct KeyNameEntry {
    const char* name;
    Key key;
};

// Canonical names first; aliases after.
constexpr KeyNameEntry kNamedKeys[] = {
    {"Space", Key::Space},           {"Escape", Key::Escape},
    {"Enter", Key::Enter},           {"Tab", Key::Tab},
    {"Backspace", Key::Backspace},   {"LeftArrow", Key::LeftArrow},
    {"RightArrow", Key::RightArrow}, {"UpArrow", Key::UpArrow},
    {"DownArrow", Key::DownArrow},   {"LeftShift", Key::LeftShift},
    {"RightShift", Key::RightShift}, {"LeftCtrl", Key::LeftCtrl},
    {"RightCtrl", Key::RightCtrl},   {"LeftAlt", Key::LeftAlt},
    {"RightAlt", Key::RightAlt},     {"Esc", Key::Escape},
    {"Return", Key::Enter},          {"Left", Key::LeftArrow},
    {"Right", Key::RightArrow},      {"Up", Key::UpArrow},
    {"Down", Key::DownArrow},
};

// The casts to unsigned char are needed because tolower() is undefined for negative values, which
// plain char can give for non-ASCII bytes.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

Key keyFromName(std::string_view name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Relies on Key listing A to Z, and below 0 to 9, without gaps: "c" becomes 'C', 'C' - 'A'
        // is 2, and the result is the key two after Key::A.
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9')
            return static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
        return Key::None;
    }
    for (const auto& e : kNamedKeys)
        if (equalsNoCase(name, e.name)) return e.key;
    return Key::None;
}

const char* keyName(Key key) {
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                           "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                           "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
        return kLetters[k - static_cast<int>(Key::A)];
    if (k >= static_cast<int>(Key::Digit0) && k <= static_cast<int>(Key::Digit9))
        return kDigits[k - static_cast<int>(Key::Digit0)];
    // The first match wins, which is why the table puts canonical names before aliases:
    // Key::Escape gives "Escape", not "Esc".
    for (const auto& e : kNamedKeys)
        if (e.key == key) return e.name;
    return "";
}

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

namespace {

// Indexed by the numeric value of PadButton, so the order must follow the enum. Slot 0 belongs to
// None, and the name lookup starts at 1 to pass over it.
constexpr const char* kPadButtonNames[kPadButtonCount] = {
    "",
    "A",
    "B",
    "X",
    "Y",
    "Back",
    "Guide",
    "Start",
    "LeftStick",
    "RightStick",
    "LeftShoulder",
    "RightShoulder",
    "DPadUp",
    "DPadDown",
    "DPadLeft",
    "DPadRight",
};

// Indexed by the numeric value of ControlAction; these are also the spellings the controls file
// uses. A new action needs its name at the same position: too short a list would still compile and
// leave a null pointer at the end, which the comparison in controlActionFromName() cannot take.
constexpr const char* kActionNames[kControlActionCount] = {
    "steerUp", "steerDown", "steerLeft", "steerRight", "fire",    "run",
    "roar",    "pause",     "bite",      "healthKit",  "grenade",
};

}  // namespace

PadButton padButtonFromName(std::string_view name) {
    for (int b = 1; b < kPadButtonCount; ++b)
        if (equalsNoCase(name, kPadButtonNames[b])) return static_cast<PadButton>(b);
    return PadButton::None;
}

const char* padButtonName(PadButton button) {
    const int b = static_cast<int>(button);
    return b > 0 && b < kPadButtonCount ? kPadButtonNames[b] : "";
}

const char* controlActionName(ControlAction action) {
    const int a = static_cast<int>(action);
    return a >= 0 && a < kControlActionCount ? kActionNames[a] : "";
}

ControlAction controlActionFromName(std::string_view name) {
    for (int a = 0; a < kControlActionCount; ++a)
        if (name == kActionNames[a]) return static_cast<ControlAction>(a);
    return ControlAction::Count;
}

// Returns the lowest-numbered action when a key is listed under several, and Count when it is
// bound to none. Parsed files cannot hold such a double, but setBindings() does not check for one.
ControlAction ControlBindings::actionOf(Key key) const {
    for (int a = 0; a < kControlActionCount; ++a)
        for (Key k : keys[static_cast<std::size_t>(a)])
            if (k == key) return static_cast<ControlAction>(a);
    return ControlAction::Count;
}

ControlAction ControlBindings::actionOf(PadButton button) const {
    for (int a = 0; a < kControlActionCount; ++a)
        for (PadButton b : pad[static_cast<std::size_t>(a)])
            if (b == button) return static_cast<ControlAction>(a);
    return ControlAction::Count;
}

static bool isFinished(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Cancelled;
}

// Guards every use of a key as an array index: the state arrays are indexed by the raw enum value,
// and both None and values past the end must stay out.
static bool validKey(Key key) {
    return static_cast<int>(key) > static_cast<int>(Key::None) && static_cast<int>(key) < kKeyCount;
}

static bool validPad(PadButton b) {
    return static_cast<int>(b) > 0 && static_cast<int>(b) < kPadButtonCount;
}

Input::Input(Engine& engine) : engine_(engine), bindings_(defaultControlBindings()) {}

// --- Queue --------------------------------------------------------------------------------------

void Input::setScreenSize(Vec2 pixels) {
    // The finite checks are needed beside the comparisons, since NaN < 1 is false and would pass.
    // A refused size leaves the previous one in force.
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y) || pixels.x < 1 || pixels.y < 1) {
        log::warning("Input: refused screen size " + std::to_string(pixels.x) + " x " +
                     std::to_string(pixels.y));
        return;
    }
    screen_ = pixels;
}

// Keeps NaN and infinity out of the queue, where they would spread into touch deltas and the
// pointer position.
bool Input::validPosition(Vec2 p, const char* what) const {
    if (std::isfinite(p.x) && std::isfinite(p.y)) return true;
    log::warning(std::string("Input: ") + what + " at a non-finite position ignored");
    return false;
}

void Input::pressKey(Key key) {
    // Bad keys are dropped before queueing, so apply() can index the key states by the event's
    // code without a check of its own.
    if (validKey(key)) queue_.push_back({Event::KeyPress, static_cast<int>(key)});
}

void Input::releaseKey(Key key) {
    if (validKey(key)) queue_.push_back({Event::KeyRelease, static_cast<int>(key)});
}

Key Input::namedKey(std::string_view name) const {
    const Key k = keyFromName(name);
    // insert() reports true only for a new name, so a misspelt name polled every frame is logged
    // once. The None that comes back then fails validKey(), and the queries answer false.
    if (k == Key::None && warnedNames_.insert(std::string(name)).second)
        log::warning("Input: unknown key name \"" + std::string(name) + "\"");
    return k;
}

bool Input::pressKey(std::string_view name) {
    const Key k = namedKey(name);
    if (k == Key::None) return false;
    pressKey(k);
    return true;
}

bool Input::releaseKey(std::string_view name) {
    const Key k = namedKey(name);
    if (k == Key::None) return false;
    releaseKey(k);
    return true;
}

// Both events go into the same queue, yet the game sees them apart: the press shows in the next
// frame and the release, held back by apply(), in the one after.
void Input::tapKey(Key key) {
    pressKey(key);
    releaseKey(key);
}

void Input::touchBegin(int id, Vec2 position) {
    if (validPosition(position, "touch begin")) queue_.push_back({Event::TouchBegin, id, position});
}

void Input::touchMove(int id, Vec2 position) {
    if (validPosition(position, "touch move")) queue_.push_back({Event::TouchMove, id, position});
}

void Input::touchEnd(int id, Vec2 position) {
    if (validPosition(position, "touch end")) queue_.push_back({Event::TouchEnd, id, position});
}

// Takes no position: a cancelled touch stays where it was last seen.
void Input::touchCancel(int id) {
    queue_.push_back({Event::TouchCancel, id});
}

void Input::pointerMove(Vec2 position) {
    if (validPosition(position, "pointer move"))
        queue_.push_back({Event::PointerMove, 0, position});
}

void Input::pointerPress(Vec2 position) {
    if (validPosition(position, "pointer press"))
        queue_.push_back({Event::PointerPress, 0, position});
}

void Input::pointerRelease(Vec2 position) {
    if (validPosition(position, "pointer release"))
        queue_.push_back({Event::PointerRelease, 0, position});
}

void Input::padPress(PadButton button) {
    if (validPad(button)) queue_.push_back({Event::PadPress, static_cast<int>(button)});
}

void Input::padRelease(PadButton button) {
    if (validPad(button)) queue_.push_back({Event::PadRelease, static_cast<int>(button)});
}

void Input::setPadStick(Vec2 value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) {
        log::warning("Input: pad stick refused a non-finite value");
        return;
    }
    // Each component is clamped by itself, so (1.3, -0.2) becomes (1, -0.2) and a full diagonal
    // (1, 1) stays longer than 1.
    queue_.push_back({Event::PadStick, 0, glm::clamp(value, Vec2(-1), Vec2(1))});
}

void Input::setAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) {
        log::warning("Input: axis " + std::string(name) + " refused a non-finite value");
        return;
    }
    Event e{Event::SetAxis};
    e.value = std::clamp(value, -1.0f, 1.0f);
    e.name = std::string(name);
    queue_.push_back(std::move(e));
}

void Input::clearAxis(std::string_view name) {
    Event e{Event::ClearAxis};
    e.name = std::string(name);
    queue_.push_back(std::move(e));
}

void Input::clearAllAxes() {
    queue_.push_back({Event::ClearAllAxes});
}

// Queued like any other event, so it takes effect after what was queued before it, and presses
// queued later still count.
void Input::releaseAll() {
    queue_.push_back({Event::ReleaseAll});
}

// --- Applying events ----------------------------------------------------------------------------

std::int64_t Input::channelOf(const Event& e) {
    // Puts the device in the upper 32 bits and the key, button or touch id in the lower ones, so
    // key 5 and touch 5 never block each other. The cast to an unsigned 32-bit value matters for
    // negative touch ids: sign extension of -1 would set all the upper bits and wipe out the
    // device.
    switch (e.kind) {
        case Event::KeyPress:
        case Event::KeyRelease:
            return (std::int64_t{1} << 32) | static_cast<std::uint32_t>(e.code);
        case Event::TouchBegin:
        case Event::TouchMove:
        case Event::TouchEnd:
        case Event::TouchCancel:
            return (std::int64_t{2} << 32) | static_cast<std::uint32_t>(e.code);
        case Event::PointerMove:
        case Event::PointerPress:
        case Event::PointerRelease:
            // Moves share the channel with press and release, so a move queued after a waiting
            // release waits too and the pointer does not jump ahead of it.
            return std::int64_t{3} << 32;
        case Event::PadPress:
        case Event::PadRelease:
            return (std::int64_t{4} << 32) | static_cast<std::uint32_t>(e.code);
        default:
            // 0 means no channel: stick, axis and release-all events are applied at once and never
            // wait.
            return 0;
    }
}

Touch* Input::findTouchMutable(int id) {
    for (auto& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

const Touch* Input::findTouch(int id) const {
    for (const auto& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

// Applies one event to this frame's state. Returns false when the change cannot be shown in
// this frame (the key or touch already changed this frame); the event then waits.
bool Input::apply(const Event& e, std::vector<Event>& deferred, std::set<std::int64_t>& blocked) {
    switch (e.kind) {
        case Event::KeyPress:
        case Event::PadPress: {
            KeyState& k = e.kind == Event::KeyPress ? keys_[static_cast<std::size_t>(e.code)]
                                                    : pad_[static_cast<std::size_t>(e.code)];
            // A repeated press of a held key, such as keyboard auto-repeat, changes nothing and
            // gives no second down.
            if (k.held) return true;
            // Released this frame already, so the new press waits until the next one; otherwise up
            // and down would both show in one frame.
            if (k.up) return false;
            k.held = k.down = true;
            return true;
        }
        case Event::KeyRelease:
        case Event::PadRelease: {
            KeyState& k = e.kind == Event::KeyRelease ? keys_[static_cast<std::size_t>(e.code)]
                                                      : pad_[static_cast<std::size_t>(e.code)];
            if (!k.held) return true;
            // Without this wait, a tap within one frame would end with held false, and
            // updateActions(), which looks only at held, would miss it. Two quick taps queued
            // together thus play out as down, up, down, up over four frames.
            if (k.down) return false;
            k.held = false;
            k.up = true;
            return true;
        }
        case Event::TouchBegin: {
            if (Touch* t = findTouchMutable(e.code)) {
                if (isFinished(t->phase)) return false;  // the old touch shows its end first
                log::warning("Input: touch " + std::to_string(e.code) +
                             " began while already down; ignored");
                return true;
            }
            Touch t;
            t.id = e.code;
            t.phase = TouchPhase::Began;
            t.position = e.pos;
            touches_.push_back(t);
            // The first finger down also acts as the pointer. Later fingers do not move it, and
            // one already down is not promoted when the first lifts; the next touch to begin takes
            // the role.
            if (!primaryActive_) {
                primaryActive_ = true;
                primaryTouch_ = e.code;
                pointerPos_ = e.pos;
                // If a pointer press already holds the pointer, the touch joins that hold without
                // giving a second down.
                if (!pointer_.held) pointer_.held = pointer_.down = true;
            }
            return true;
        }
        case Event::TouchMove:
        case Event::TouchEnd:
        case Event::TouchCancel: {
            Touch* t = findTouchMutable(e.code);
            if (t == nullptr) {
                log::warning("Input: touch " + std::to_string(e.code) + " is not down; " +
                             (e.kind == Event::TouchMove ? "move" : "end") + " ignored");
                return true;
            }
            // A stray event after the end waits one frame, finds the touch gone and is dropped
            // with the warning above.
            if (isFinished(t->phase)) return false;
            if (e.kind == Event::TouchMove) {
                // During its first frame a touch only changes position and stays Began with no
                // delta: a begin at x 10 and a move to 14 show as a touch that began at 14.
                if (t->phase != TouchPhase::Began) {
                    // Adds up all moves of the frame: from 10 to 14 and back to 11 gives +4 - 3 =
                    // +1. The phase stays Moved even if the finger ends where it started.
                    t->deltaPosition += e.pos - t->position;
                    if (e.pos != t->position) t->phase = TouchPhase::Moved;
                }
                t->position = e.pos;
            } else {
                if (t->phase == TouchPhase::Began) return false;  // shows Began this frame
                if (e.kind == Event::TouchEnd) {
                    t->deltaPosition += e.pos - t->position;
                    t->position = e.pos;
                }
                t->phase = e.kind == Event::TouchEnd ? TouchPhase::Ended : TouchPhase::Cancelled;
            }
            if (primaryActive_ && primaryTouch_ == e.code) {
                pointerPos_ = t->position;
                if (isFinished(t->phase)) {
                    primaryActive_ = false;
                    // This touch pressed the pointer in an earlier frame, if at all, so a down in
                    // this frame comes from a separate pointer press; that press keeps its hold
                    // when the finger lifts.
                    if (pointer_.held && !pointer_.down) {
                        pointer_.held = false;
                        pointer_.up = true;
                    }
                }
            }
            return true;
        }
        case Event::PointerMove:
            pointerPos_ = e.pos;
            return true;
        case Event::PointerPress:
            if (pointer_.held) {
                pointerPos_ = e.pos;
                return true;
            }
            // The pointer follows the same one-change-per-frame rule as the keys, and its position
            // waits along with the press.
            if (pointer_.up) return false;
            pointerPos_ = e.pos;
            pointer_.held = pointer_.down = true;
            return true;
        case Event::PointerRelease:
            if (!pointer_.held) {
                pointerPos_ = e.pos;
                return true;
            }
            if (pointer_.down) return false;
            pointerPos_ = e.pos;
            pointer_.held = false;
            pointer_.up = true;
            return true;
        case Event::PadStick:
            padStick_ = e.pos;
            return true;
        case Event::SetAxis:
            overrides_[e.name] = e.value;
            return true;
        case Event::ClearAxis:
            if (auto it = overrides_.find(e.name); it != overrides_.end()) overrides_.erase(it);
            return true;
        case Event::ClearAllAxes:
            overrides_.clear();
            return true;
        case Event::ReleaseAll: {
            // Expands into one release per held key and one cancel per live touch, each under
            // the usual per-frame rule.
            std::vector<Event> parts;
            for (int k = 1; k < kKeyCount; ++k)
                if (keys_[static_cast<std::size_t>(k)].held)
                    parts.push_back({Event::KeyRelease, k});
            for (int b = 1; b < kPadButtonCount; ++b)
                if (pad_[static_cast<std::size_t>(b)].held) parts.push_back({Event::PadRelease, b});
            // The stick has no down or up to show, so it is centred at once, while keys and
            // touches may need another frame.
            padStick_ = Vec2{0};
            for (const auto& t : touches_)
                if (!isFinished(t.phase)) parts.push_back({Event::TouchCancel, t.id});
            for (const auto& p : parts) {
                const std::int64_t ch = channelOf(p);
                // A key pressed in this same frame cannot be released yet, so its release is
                // deferred and its channel blocked; a press queued later then lines up behind that
                // release. The part may double a release that is already waiting, which does no
                // harm, as releasing a key that is not held does nothing.
                if (blocked.count(ch) != 0 || !apply(p, deferred, blocked)) {
                    blocked.insert(ch);
                    deferred.push_back(p);
                }
            }
            return true;
        }
    }
    return true;
}

// Applies the queue in order, holding back what this frame cannot show. Once one event of a
// channel waits, all later ones of that channel wait as well, while other channels go on. For
// Space pressed, Space released, F pressed, this frame shows Space and F down, and the release
// opens the next frame's queue.
void Input::applyQueued() {
    std::vector<Event> pending;
    // The swap leaves queue_ empty, so anything queued while events are applied is kept apart and
    // appended at the end.
    pending.swap(queue_);
    std::vector<Event> deferred;
    std::set<std::int64_t> blocked;
    for (const auto& e : pending) {
        const std::int64_t ch = channelOf(e);
        if (ch != 0 && blocked.count(ch) != 0) {
            deferred.push_back(e);
            continue;
        }
        if (!apply(e, deferred, blocked)) {
            blocked.insert(ch);
            deferred.push_back(e);
        }
    }
    // Events queued during the frame come after the ones that wait.
    deferred.insert(deferred.end(), std::make_move_iterator(queue_.begin()),
                    std::make_move_iterator(queue_.end()));
    queue_.swap(deferred);
}

// Starts a new input frame. Ended and cancelled touches are removed here and not when they end, so
// they stay visible for the whole frame in which they finish.
void Input::beginFrame() {
    // Last frame's one-frame states end.
    std::erase_if(touches_, [](const Touch& t) { return isFinished(t.phase); });
    for (auto& t : touches_) {
        // Applying the queue may raise this to Moved, so Stationary remains only for fingers that
        // did not move this frame.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2{0};
    }
    for (auto& k : keys_) k.down = k.up = false;
    for (auto& b : pad_) b.down = b.up = false;
    pointer_.down = pointer_.up = false;

    // The order matters: actions are worked out from the key states the queue has just changed,
    // and the touch controls are driven by those actions.
    applyQueued();
    updateActions();
    stepTouchControls();
}

// Down and up come from comparing with last frame's held state of the whole action, not of one
// key. With H and Space both on fire, pressing Space while H is held gives no second down, and
// letting go of H gives no up until Space is released too.
void Input::updateActions() {
    for (int a = 0; a < kControlActionCount; ++a) {
        bool held = false;
        for (Key k : bindings_.keys[static_cast<std::size_t>(a)])
            held = held || (validKey(k) && keys_[static_cast<std::size_t>(k)].held);
        for (PadButton b : bindings_.pad[static_cast<std::size_t>(a)])
            held = held || (validPad(b) && pad_[static_cast<std::size_t>(b)].held);
        KeyState& s = actions_[static_cast<std::size_t>(a)];
        s.down = held && !s.held;
        s.up = !held && s.held;
        s.held = held;
    }
}

// Takes the table as it is, without a conflict check. Action states follow at the next
// beginFrame(): an action whose held key is no longer bound reports up there.
void Input::setBindings(ControlBindings bindings) {
    bindings_ = std::move(bindings);
}

bool Input::actionDown(ControlAction a) const {
    const int i = static_cast<int>(a);
    // The range check lets callers pass Count, the "no such action" value, and get false.
    return i >= 0 && i < kControlActionCount && actions_[static_cast<std::size_t>(i)].down;
}

bool Input::action(ControlAction a) const {
    const int i = static_cast<int>(a);
    return i >= 0 && i < kControlActionCount && actions_[static_cast<std::size_t>(i)].held;
}

bool Input::actionUp(ControlAction a) const {
    const int i = static_cast<int>(a);
    return i >= 0 && i < kControlActionCount && actions_[static_cast<std::size_t>(i)].up;
}

// Combines bound keys, which give -1, 0 or 1, with the pad stick, one axis at a time: the larger
// magnitude wins and a tie goes to the keys. Right held with the stick at 0.4 gives 1; left and
// right held together cancel to 0, so the stick's 0.4 counts.
Vec2 Input::steering() const {
    auto held = [this](ControlAction a) { return action(a) ? 1.0f : 0.0f; };
    const Vec2 keys{held(ControlAction::SteerRight) - held(ControlAction::SteerLeft),
                    held(ControlAction::SteerUp) - held(ControlAction::SteerDown)};
    return {std::abs(padStick_.x) > std::abs(keys.x) ? padStick_.x : keys.x,
            std::abs(padStick_.y) > std::abs(keys.y) ? padStick_.y : keys.y};
}

void Input::addModal(GameObject& object) {
    Ref<GameObject> r = object.ref();
    if (std::find(modals_.begin(), modals_.end(), r) == modals_.end()) modals_.push_back(r);
}

// A registered object counts only while it is active in the hierarchy, so a screen that hides and
// returns need not register again.
bool Input::modal() const {
    for (const auto& r : modals_)
        if (const GameObject* o = r.get(); o != nullptr && o->activeInHierarchy()) return true;
    return false;
}

bool Input::overInteractableWidget(Vec2 p) const {
    const UiSystem* ui = engine_.extension<UiSystem>();
    // Example: with a screen 1080 pixels high, a touch at y 1000 from the bottom is tested at 80
    // from the top. Without a UI system no widget can cover anything.
    if (ui == nullptr) return false;
    // The UI counts pixels from the top-left corner.
    return ui->hitTest(Vec2{p.x, static_cast<float>(ui->screen().height) - p.y}) != nullptr;
}

void Input::stepTouchControls() {
    const TouchControlState& state = touchControlState(engine_);
    // Walks a copy, so a layer added or removed during a step cannot invalidate the loop; the Ref
    // is checked again each time because its object may be gone by then. The zones below are
    // handled the same way.
    const std::vector<Ref<TouchControls>> layers = layers_;
    for (const auto& r : layers)
        if (TouchControls* l = r.get(); l != nullptr && l->isActiveAndEnabled()) l->step(state);

    const std::vector<Ref<TouchZone>> zones = zones_;
    // All zones start their frame before any of them follows or is offered a touch.
    for (const auto& r : zones)
        if (TouchZone* z = r.get()) z->frameStart();
    for (const auto& r : zones) {
        TouchZone* z = r.get();
        if (z == nullptr) continue;
        // A zone that stops reporting while a finger is on it lets go at once instead of staying
        // pressed out of sight.
        if (z->reporting())
            z->follow(*this);
        else
            z->release();
    }
    const bool blocked = modal();
    // Touches are offered only in the frame they begin. The first zone to accept, in order of
    // registration, takes the touch and ends the search. onControl is also set when a modal screen
    // or a widget claims the touch, so it means "taken by something", not just "taken by a zone".
    for (auto& t : touches_) {
        if (t.phase != TouchPhase::Began) continue;
        // A press on a widget is the UI's: the zones beneath it do not see it.
        t.onControl = blocked || overInteractableWidget(t.position);
        if (t.onControl) continue;
        for (const auto& r : zones)
            if (TouchZone* z = r.get(); z != nullptr && z->offer(t, *this)) {
                t.onControl = true;
                break;
            }
    }
    driveControls();
    // Dead entries are dropped last, after the walks over the lists are done.
    std::erase_if(zones_, [](const Ref<TouchZone>& r) { return r.get() == nullptr; });
    std::erase_if(layers_, [](const Ref<TouchControls>& r) { return r.get() == nullptr; });
    std::erase_if(modals_, [](const Ref<GameObject>& r) { return r.get() == nullptr; });
}

// Bound keys and pad buttons press the on-screen controls; a control that does not report
// (hidden, its layer off, a modal screen up) drops them as it drops a finger.
void Input::driveControls() {
    const Vec2 steer = steering();
    // A joystick that does not report is given zero rather than skipped, so it does not keep the
    // last steering it received.
    for (const auto& r : zones_)
        if (auto* j = dynamic_cast<Joystick*>(r.get())) j->steer(j->reporting() ? steer : Vec2{0});
    for (const auto& r : layers_) {
        TouchControls* l = r.get();
        if (l == nullptr || !l->isActiveAndEnabled()) continue;
        // The bite is a hold, like steering: a bound key held while the button was hidden
        // (a meal, a panel) holds it again as soon as it is shown.
        for (TouchButton* bite : l->buttonsFor(Key::C)) {
            if (!bite->reporting()) continue;
            // Asks for the action and not for the keyboard key, so a rebound bite still drives the
            // buttons found through Key::C. The press is repeated each frame while the action is
            // held.
            if (action(ControlAction::Bite))
                bite->devicePress();
            else
                bite->deviceRelease();
        }
        TouchButton* fire = l->fireButton();
        if (fire == nullptr || !fire->reporting()) continue;
        // Unlike the bite, fire needs the press itself: if the key went down while the button was
        // hidden, neither branch runs once it is shown, and the player must press again.
        if (actionDown(ControlAction::Fire))
            fire->devicePress();
        else if (!action(ControlAction::Fire))
            fire->deviceRelease();
    }
}

// --- Queries ------------------------------------------------------------------------------------

const Touch& Input::touch(int index) const {
    if (index < 0 || index >= touchCount()) {
        log::error("Input: touch index " + std::to_string(index) + " out of range (" +
                   std::to_string(touchCount()) + " touches)");
        // A bad index still yields a valid reference, to a shared touch with id -1 that is already
        // Ended, so callers see nothing live.
        static const Touch kNone{-1, TouchPhase::Ended, Vec2{0}, Vec2{0}};
        return kNone;
    }
    return touches_[static_cast<std::size_t>(index)];
}

// which: 0 down, 1 held, 2 up.
bool Input::emulated(Key key, int which) const {
    // Several buttons may stand for the same key; one in the asked state is enough.
    for (const auto& r : zones_) {
        const auto* b = dynamic_cast<const TouchButton*>(r.get());
        if (b == nullptr || b->emulatedKey() != key) continue;
        if ((which == 0 && b->keyDown()) || (which == 1 && b->keyHeld()) ||
            (which == 2 && b->keyUp()))
            return true;
    }
    return false;
}

// Answers from the on-screen buttons, not from the keyboard: a physical key counts here only if
// its action drives a button that stands for k. keyboardDown() and its companions read the
// physical key.
bool Input::keyDown(Key k) const {
    return validKey(k) && emulated(k, 0);
}

bool Input::key(Key k) const {
    return validKey(k) && emulated(k, 1);
}

bool Input::keyUp(Key k) const {
    return validKey(k) && emulated(k, 2);
}

bool Input::keyboardDown(Key k) const {
    return validKey(k) && keys_[static_cast<std::size_t>(k)].down;
}

bool Input::keyboardHeld(Key k) const {
    return validKey(k) && keys_[static_cast<std::size_t>(k)].held;
}

bool Input::keyboardUp(Key k) const {
    return validKey(k) && keys_[static_cast<std::size_t>(k)].up;
}

bool Input::keyDown(std::string_view name) const {
    return keyDown(namedKey(name));
}
bool Input::key(std::string_view name) const {
    return key(namedKey(name));
}
bool Input::keyUp(std::string_view name) const {
    return keyUp(namedKey(name));
}

float Input::axis(std::string_view name) const {
    // An override wins even when it is 0, so setting an axis to 0 silences the joysticks until it
    // is cleared.
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    float best = 0;
    for (const auto& r : zones_) {
        const auto* j = dynamic_cast<const Joystick*>(r.get());
        if (j == nullptr || !j->reportsAxis(name)) continue;
        const float v = j->axisValue(name);
        // The strongest joystick decides, with its sign kept: -0.8 beats 0.5. On a tie the one
        // registered first stays.
        if (std::abs(v) > std::abs(best)) best = v;
    }
    return best;
}

bool Input::axisOverridden(std::string_view name) const {
    return overrides_.count(name) != 0;
}

// --- Registration -------------------------------------------------------------------------------

void Input::addZone(TouchZone& zone) {
    Ref<TouchZone> r(&zone);
    // Adding a zone twice has no effect and keeps its place, which matters because touches are
    // offered in this order.
    if (std::find(zones_.begin(), zones_.end(), r) == zones_.end()) zones_.push_back(r);
}

void Input::removeZone(TouchZone& zone) {
    std::erase(zones_, Ref<TouchZone>(&zone));
}

// The pointers are those of zones alive right now; they are not tracked, so callers should not
// keep them beyond the zones' lives.
std::vector<TouchZone*> Input::touchZones() const {
    std::vector<TouchZone*> out;
    for (const auto& r : zones_)
        if (TouchZone* z = r.get()) out.push_back(z);
    return out;
}

void Input::addLayer(TouchControls& layer) {
    Ref<TouchControls> r(&layer);
    if (std::find(layers_.begin(), layers_.end(), r) == layers_.end()) layers_.push_back(r);
}

void Input::removeLayer(TouchControls& layer) {
    std::erase(layers_, Ref<TouchControls>(&layer));
}

// Can be called repeatedly: later calls return the existing Input and do not add it to the
// engine's systems again.
Input& installInput(Engine& engine) {
    if (Input* in = engine.extension<Input>()) return *in;
    Input& in = engine.emplaceExtension<Input>(engine);
    if (!engine.inFrame()) {
        engine.addSystem(&in);
    } else {
        // The frame loop is walking its system list; join it from the delayed-call phase,
        // which walks none.
        log::warning(
            "Input installed during a frame; it samples from the next frame on."
            " Call installInput at start-up.");
        engine.scheduler().schedule(
            RefBase{}, "installInput", 0, [&engine, &in] { engine.addSystem(&in); },
            ClockKind::Unscaled);
    }
    // Usable at once even when installed during a frame: events sent before its first beginFrame()
    // wait in the queue.
    return in;
}

void registerInputComponents() {
    registerComponent<TouchControls>();
    registerComponent<Joystick>();
    registerComponent<TouchButton>();
}

}  // namespace jb
