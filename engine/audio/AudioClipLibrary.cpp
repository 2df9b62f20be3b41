/*
 * Stores clips by name in two maps: decoded clips ready to share, and checked WAV bytes still
 * waiting to be decoded. Directory loading fills the second map; the first lookup of a name
 * decodes its bytes and moves the entry to the first map, while single-file loading decodes at
 * once. Whichever map takes a name, the other gives it up, so a name never has two entries. Lookup
 * is const but still changes the maps, so it needs the same single-thread use as loading.
 */
#include "engine/audio/AudioClipLibrary.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/audio/WavReader.h"
#include "engine/base/Log.h"

namespace jb {

AudioClipPtr AudioClipLibrary::add(AudioClip clip) {
    std::string name = clip.name();
    auto ptr = std::make_shared<const AudioClip>(std::move(clip));
    undecoded_.erase(name);
    clips_[std::move(name)] = ptr;
    return ptr;
}

bool AudioClipLibrary::loadWav(const std::string& name, const std::string& path) {
    WavResult r = loadWavFile(path, name);
    if (!r) {
        log::error("AudioClipLibrary: cannot load clip '" + name + "': " + r.error);
        return false;
    }
    add(std::move(*r.clip));
    return true;
}

int AudioClipLibrary::loadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        log::error("AudioClipLibrary: '" + dir + "' is not a directory; no clips loaded");
        return 0;
    }
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so an entry whose type cannot be read is passed over without
        // ending the listing.
        std::error_code typeEc;
        if (it->is_regular_file(typeEc) && it->path().extension() == ".wav")
            files.push_back(it->path());
    }
    if (ec) log::error("AudioClipLibrary: listing '" + dir + "' failed: " + ec.message());
    // Directory iteration has no defined order; sorting makes loading and its log lines
    // repeatable.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const fs::path& f : files) {
        std::string name = f.stem().string();
        Undecoded u{f.string(), {}};
        std::string error = readWavFileBytes(u.path, u.bytes);
        if (error.empty()) {
            if (std::string bad = checkWav(u.bytes); !bad.empty())
                error = "WAV '" + u.path + "': " + bad;
        }
        if (!error.empty()) {
            log::error("AudioClipLibrary: cannot load clip '" + name + "': " + std::move(error));
            continue;
        }
        // Reached only after the checks pass, so a damaged file leaves an earlier clip of that
        // name in place.
        clips_.erase(name);
        undecoded_[std::move(name)] = std::move(u);
        ++loaded;
    }
    return loaded;
}

AudioClipPtr AudioClipLibrary::find(std::string_view name) const {
    if (name.empty()) return nullptr;
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    if (auto u = undecoded_.find(name); u != undecoded_.end()) {
        WavResult r = readWav(u->second.bytes, std::string(name));
        // The path is taken out first because the erase destroys the entry and the error message
        // still needs it.
        const std::string path = std::move(u->second.path);
        undecoded_.erase(u);
        if (r)
            return clips_[std::string(name)] =
                       std::make_shared<const AudioClip>(std::move(*r.clip));
        log::error("AudioClipLibrary: cannot load clip '" + std::string(name) + "': WAV '" + path +
                   "': " + r.error);
        // Counts as the one warning for this name: later lookups find it in neither map and return
        // null silently.
        warned_.insert(std::string(name));
        return nullptr;
    }
    if (warned_.insert(std::string(name)).second)
        log::warning("AudioClipLibrary: no clip named '" + std::string(name) +
                     "'; it plays nothing");
    return nullptr;
}

bool AudioClipLibrary::contains(std::string_view name) const {
    return clips_.find(name) != clips_.end() || undecoded_.find(name) != undecoded_.end();
}

}  // namespace jb
