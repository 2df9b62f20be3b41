/*
 * Turns controller names into JSON file paths, parses each file on first request and hands the
 * same shared object to later callers. A look-up tries the cache, then the set of failed names,
 * and only then reads the disk, so a bad name costs one load and one log line. Both containers are
 * keyed by the name exactly as given, so two spellings of one file are loaded separately.
 */
#include "engine/anim/AnimControllerLibrary.h"

#include "engine/base/Log.h"

namespace jb {

AnimControllerLibrary::AnimControllerLibrary() : contentRoot_(JB_SOURCE_DIR "/content") {}

// Compares whole segments between slashes or backslashes, so "a/../b" is caught while "a..b"
// passes.
static bool hasDotDotSegment(std::string_view p) {
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

std::string AnimControllerLibrary::resolvePath(std::string_view nameOrPath) const {
    if (nameOrPath.empty() || hasDotDotSegment(nameOrPath)) return {};
    const bool isPath =
        nameOrPath.find('/') != std::string_view::npos ||
        (nameOrPath.size() >= 5 && nameOrPath.substr(nameOrPath.size() - 5) == ".json");
    if (!isPath) return contentRoot_ + "/anim/" + std::string(nameOrPath) + ".json";
    if (nameOrPath.front() == '/') return std::string(nameOrPath);
    return contentRoot_ + "/" + std::string(nameOrPath);
}

std::shared_ptr<const AnimController> AnimControllerLibrary::get(std::string_view nameOrPath) {
    if (auto it = cache_.find(nameOrPath); it != cache_.end()) return it->second;
    if (failed_.count(nameOrPath) != 0) return nullptr;
    const std::string key(nameOrPath);
    const std::string path = resolvePath(nameOrPath);
    if (path.empty()) {
        log::error("Animation controller \"" + key + "\": not a valid controller name");
        failed_.insert(key);
        return nullptr;
    }
    std::string error;
    auto c = loadAnimControllerFile(path, error);
    if (!c) {
        log::error(error);
        // The failure stands until add() or clear() removes it; correcting the file or changing
        // the content root does not by itself cause a new load.
        failed_.insert(key);
        return nullptr;
    }
    cache_.emplace(key, c);
    return c;
}

bool AnimControllerLibrary::addFromText(const std::string& name, std::string_view json) {
    std::string error;
    auto c = parseAnimController(json, name, error);
    if (!c) {
        log::error(error);
        return false;
    }
    add(name, std::move(c));
    return true;
}

void AnimControllerLibrary::add(const std::string& name,
                                std::shared_ptr<const AnimController> controller) {
    if (auto it = failed_.find(name); it != failed_.end()) failed_.erase(it);
    cache_[name] = std::move(controller);
}

void AnimControllerLibrary::clear() {
    cache_.clear();
    failed_.clear();
}

}  // namespace jb
