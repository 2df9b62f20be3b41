#pragma once
// Small helpers the menu screens share: writing an optional text, a number in plain form.
// Internal to the menus and achievements.

#include <charconv>
#include <string>

#include "engine/base/CharConv.h"
#include "engine/base/Handle.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/core/SetActive.h"

namespace jb::game::menu {

/// Writes value into text when it is set.
inline void setText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.get()) t->text = std::move(value);
}

/// A number in its shortest plain decimal form: 3 for 3.0, 0.5 for 0.5.
inline std::string plainNumber(float v) {
    char buf[32];
    const auto r = toChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace jb::game::menu
