#pragma once
// A preference store that lives only in memory: for tests and for runs without a data directory.

#include "engine/storage/PrefStore.h"

namespace jb {

/// Holds values for the life of the object; nothing is written anywhere.
class MemoryPrefStore final : public PrefStore {
public:
    MemoryPrefStore() = default;

protected:
    void persist(const std::string&, const PrefValue&) override {}
};

}  // namespace jb
