/*
 * Draws up to two ImGui windows: a tree of the scene's objects and, for the object clicked in it,
 * its transform and component fields. draw is the entry point for each frame: tree walks down from
 * the roots and stores a click in selected_, and details then shows that object, writing changes
 * straight to the live one. Editing a field spans several frames: a click puts its row number in
 * editing_ and its text in edit_, and Enter parses the buffer back. Both are shared by all rows,
 * so one field is edited at a time.
 */
#include "app/desktop/Inspector.h"

#include <imgui.h>

#include <cstdio>
#include <string>

#include "app/desktop/DesktopHost.h"
#include "engine/base/Log.h"
#include "engine/scene/FieldText.h"
#include "engine/scene/GameObject.h"

namespace jb::desktop {

void Inspector::tree(GameObject& o) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
    const bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.name().c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    // IsItemClicked asks about the last item submitted, so this must stay ahead of the recursion,
    // which submits the children.
    if (ImGui::IsItemClicked()) {
        selected_ = o.ref();
        // Row numbers count within one object, so an old one would open an unrelated field of the
        // new selection.
        editing_ = -1;
    }
    if (open) {
        for (const auto& c : o.children()) tree(*c);
        // TreeNodeEx pushes an id level only when it returns true, so the pop belongs inside this
        // branch.
        ImGui::TreePop();
    }
}

void Inspector::details(GameObject& o) {
    ImGui::Text("%s", o.path().c_str());
    ImGui::Text("tag %s   layer %d   %s%s", o.tag().c_str(), o.layer(),
                o.activeSelf() ? "active" : "inactive", o.isStatic() ? "   static" : "");
    bool active = o.activeSelf();
    if (ImGui::Checkbox("Active", &active)) o.setActive(active);
    Vec3 p = o.localPosition();
    if (ImGui::DragFloat3("Position", &p.x, 0.05f)) o.setLocalPosition(p);
    Vec3 r = o.localEulerAngles();
    if (ImGui::DragFloat3("Rotation", &r.x, 0.5f)) o.setLocalEulerAngles(r);
    Vec3 s = o.localScale();
    if (ImGui::DragFloat3("Scale", &s.x, 0.01f)) o.setLocalScale(s);
    const Vec3 wp = o.position();
    ImGui::Text("World position %.2f %.2f %.2f", wp.x, wp.y, wp.z);
    int row = 0;
    for (const auto& c : o.components()) {
        const TypeInfo& t = c->type();
        const std::string header = (t.name.empty() ? std::string("(code component)") : t.name) +
                                   (c->enabled() ? "" : " (disabled)") + "##" + std::to_string(row);
        if (!ImGui::CollapsingHeader(header.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            // A collapsed component still uses up its row numbers, so the rows below keep their
            // ids and editing_ stays on its field: after a collapsed component with 3 fields, the
            // next field is still row 3.
            row += static_cast<int>(t.fields.size());
            continue;
        }
        for (const FieldInfo& f : t.fields) {
            const int id = row++;
            const std::string value = fieldToText(*c, f);
            // Arrays, references and bindings are shown as text but never enter edit mode.
            const bool scalar = !f.array && f.kind != FieldKind::Object &&
                                f.kind != FieldKind::Component && f.kind != FieldKind::Template &&
                                f.kind != FieldKind::Binding;
            ImGui::PushID(id);
            if (scalar && editing_ == id) {
                ImGui::SetNextItemWidth(-120);
                if (ImGui::InputText(f.name.c_str(), edit_, sizeof edit_,
                                     ImGuiInputTextFlags_EnterReturnsTrue)) {
                    std::string error;
                    if (!fieldFromText(*c, f, edit_, error))
                        log::warning("Inspector: " + t.name + "." + f.name + ": " + error);
                    // Editing ends on Enter even when the text was rejected; the reason goes to
                    // the log.
                    editing_ = -1;
                }
            } else {
                ImGui::TextWrapped("%s: %s", f.name.c_str(), value.c_str());
                if (scalar && ImGui::IsItemClicked()) {
                    editing_ = id;
                    // Filled once, on the click; refilling it each frame would overwrite what is
                    // being typed.
                    std::snprintf(edit_, sizeof edit_, "%s", value.c_str());
                }
            }
            ImGui::PopID();
        }
    }
}

void Inspector::draw(Engine& engine, const FrameStats& stats) {
    if (!visible) return;
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({300, 480}, ImGuiCond_FirstUseEver);
    char title[128];
    // ImGui takes the window's identity from the part after ###, so the changing numbers in the
    // title do not make a new window each frame. A frame of 20 ms reads as 50 fps.
    std::snprintf(title, sizeof title, "Scene %s  %.1f ms (%.0f fps)###scene",
                  engine.activeSceneName().c_str(), stats.frameMs,
                  stats.frameMs > 0 ? 1000.0f / stats.frameMs : 0.0f);
    if (ImGui::Begin(title)) {
        ImGui::Text("time %.2f s  scale %.2f  drawn %d  calls %d  particles %d",
                    engine.clock().time(), engine.clock().timeScale(), stats.drawnRenderers,
                    stats.drawCalls, stats.particles);
        ImGui::Separator();
        for (GameObject* root : engine.roots()) tree(*root);
    }
    // End must follow Begin even when Begin returns false for a collapsed window.
    ImGui::End();
    if (GameObject* o = selected_.get()) {
        ImGui::SetNextWindowPos({320, 10}, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize({380, 480}, ImGuiCond_FirstUseEver);
        bool open = true;
        if (ImGui::Begin("Object", &open)) details(*o);
        ImGui::End();
        if (!open) selected_ = {};
    }
}

}  // namespace jb::desktop
