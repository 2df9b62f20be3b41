#pragma once
// Control bindings: which keyboard keys and gamepad buttons drive which gameplay control.
//
// The controls are the ones a player has on screen: the joystick (steer up, down, left and
// right), the fire-attack button, the run and roar buttons and the pause button. Bound keys and
// pad buttons do not reach the game as raw keys; Input (Input.h) turns them into presses of
// those on-screen controls, so that a hidden or blocked control ignores the keyboard and the
// pad exactly as it ignores a finger.
//
// THE FILE. A user may replace bindings with a JSON object of at most kMaxControlsFileBytes:
//     { "keys":    { "fire": ["H", "Space"], "run": ["R"] },
//       "gamepad": { "fire": ["A"], "pause": ["Start"] } }
// Both members are optional; an action listed replaces that action's defaults for that device
// (an empty list unbinds it), an action not listed keeps them. Key names are those of
// keyFromName, pad button names those of padButtonFromName. A file that is not such an object
// (bad JSON, an unknown member, action, key or button name, a name that is not a string, a key
// bound to two actions, or a file too large) is refused as a whole: the error is logged and
// every default stays.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace jb {

/// Largest controls file read, in bytes.
constexpr std::size_t kMaxControlsFileBytes = std::size_t{64} * 1024;

/// Default bindings (keyboard / gamepad):
///   steerUp    W, UpArrow      / DPadUp
///   steerDown  S, DownArrow    / DPadDown
///   steerLeft  A, LeftArrow    / DPadLeft
///   steerRight D, RightArrow   / DPadRight
///   fire       H, Space        / A
///   run        R, LeftShift    / X
///   roar       F               / Y
///   pause      Escape, P       / Start
///   bite       C               / B
///   healthKit  1               / LeftStick (pressed)
///   grenade    2               / RightStick (pressed)
/// The pad's left stick always steers.
ControlBindings defaultControlBindings();

/// Parses the text of a controls file over the defaults; nullopt (with a one-line reason in
/// error) when the file is refused.
std::optional<ControlBindings> parseControlBindings(std::string_view text, std::string& error);

/// Reads a controls file. An absent file gives the defaults quietly; a refused or unreadable
/// one logs an error naming the file and the reason and gives the defaults.
ControlBindings loadControlBindings(const std::filesystem::path& file);

/// Where the user's controls file lives: $XDG_CONFIG_HOME/jawbreak/controls.json when that
/// variable holds an absolute path, else $HOME/.config/jawbreak/controls.json; empty when
/// neither variable is usable. The values are passed in so that callers and tests choose them.
std::filesystem::path controlsFilePath(const char* xdgConfigHome, const char* home);

}  // namespace jb
