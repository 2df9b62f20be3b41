#pragma once
// The F1 inspector: the scene tree, the selected object's transform and component fields (as
// text, editable), and the frame time. Internal to the desktop app.

#include "engine/base/Handle.h"
#include "engine/scene/Engine.h"

namespace jb::desktop {

struct FrameStats;

class Inspector {
public:
    bool visible = false;
    /// Adds the inspector's windows to this ImGui frame.
    void draw(Engine& engine, const FrameStats& stats);

private:
    void tree(GameObject& o);
    void details(GameObject& o);

    Ref<GameObject> selected_;
    char edit_[256] = {};
    int editing_ = -1;
};

}  // namespace jb::desktop
