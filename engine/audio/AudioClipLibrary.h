#pragma once
// The clips of one run of the app, by name. Scene fields and game code name clips
// ("CrocoAttackSound": "bite_01"); the library resolves the name when a sound is played.
//
// An engine extension (AudioSystem::install adds it). Game thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace jb {

class AudioClipLibrary {
public:
    /// Adds (or replaces) a clip under its name; returns the shared clip. A replaced clip keeps
    /// playing where it already plays.
    AudioClipPtr add(AudioClip clip);
    /// Loads a WAV file under name; false (error logged with the path and the reason) when it
    /// cannot be read. A failed load keeps any clip already under that name.
    bool loadWav(const std::string& name, const std::string& path);
    /// Loads every "*.wav" file directly inside dir, each under its file name without the
    /// extension, in name order. Returns how many loaded; a file that fails is logged and
    /// skipped, a missing directory logs an error and loads nothing. The files are read and
    /// checked here, but each is decoded only when first asked for (find), so a start-up does
    /// not pay for the long loops it does not play; samples that turn out damaged then are
    /// logged and the clip plays nothing.
    int loadDirectory(const std::string& dir);

    /// The clip named name. An unknown name returns null and logs a warning once per name for
    /// the life of the library (a sound missing from the content plays nothing, quietly after
    /// the first time). An empty name returns null without a message.
    AudioClipPtr find(std::string_view name) const;
    /// True when a clip has this name (no message).
    bool contains(std::string_view name) const;
    std::size_t size() const { return clips_.size() + undecoded_.size(); }

private:
    struct Undecoded {
        std::string path;
        std::vector<std::uint8_t> bytes;
    };

    mutable std::map<std::string, AudioClipPtr, std::less<>> clips_;
    /// Checked files waiting for their first find; a name is in one map or the other.
    mutable std::map<std::string, Undecoded, std::less<>> undecoded_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace jb
