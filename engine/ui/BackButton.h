#pragma once
// BackButton: marks a Button as its panel's way back. UiSystem::back() (Escape, the pad's B)
// clicks the topmost one on screen.

#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

class BackButton : public Component {
public:
    static void describe(TypeBuilder<BackButton>& t) { t.name("BackButton"); }
};

}  // namespace jb
