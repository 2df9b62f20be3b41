#pragma once
// The engine's cache of animation controllers (an Engine extension; see installAnimation).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/anim/AnimController.h"

namespace jb {

class AnimControllerLibrary {
public:
    /// Controllers are looked up under contentRoot/anim; the default root is the source tree's
    /// content folder (the app sets the installed one).
    AnimControllerLibrary();

    /// Folder that holds the `anim` folder of controller files.
    void setContentRoot(std::string root) { contentRoot_ = std::move(root); }
    const std::string& contentRoot() const { return contentRoot_; }

    /// File a name or path stands for: a bare name ("dino") is contentRoot/anim/dino.json; a
    /// name with '/' or ending in ".json" is a path, absolute or relative to contentRoot. Empty
    /// when the name is empty or has a ".." segment (refused: names come from scene data).
    std::string resolvePath(std::string_view nameOrPath) const;

    /// The controller for a name or path, loaded on first use and then shared. Null when it is
    /// missing or malformed; the error (file name and offending state/transition) is logged
    /// once per name, later look-ups return null quietly.
    std::shared_ptr<const AnimController> get(std::string_view nameOrPath);

    /// Adds (or replaces) a controller parsed from JSON text under a name, for generated
    /// content and tests. Logs the error and keeps the old entry when the text is malformed.
    bool addFromText(const std::string& name, std::string_view json);
    /// Adds (or replaces) a controller under a name.
    void add(const std::string& name, std::shared_ptr<const AnimController> controller);

    /// Forgets every cached controller and failure (animators keep the ones they hold).
    void clear();

private:
    std::string contentRoot_;
    std::map<std::string, std::shared_ptr<const AnimController>, std::less<>> cache_;
    std::set<std::string, std::less<>> failed_;
};

}  // namespace jb
