#pragma once
// Preference store: the persistent map from string keys to 32-bit integers, 32-bit floats and
// strings that holds everything the game remembers across app restarts.
//
// Contract shared by every implementation:
// - A key holds one value of one type. A write of another type replaces both the value and the
// type.
// - Reads take a default and never fail: an absent key yields the default, and so does a key that
//   holds another type (with one warning per key for the life of the store).
// - Values read back exactly as written, except that a stored float may lose the sign of zero and
//   the payload of a NaN.
// - Every value is held in memory; reads never touch the disk.
// - A string longer than kMaxStringBytes is refused with a logged error; the old value (and its
//   type) stays.
// - Nothing throws across this API. Main thread only; there is no locking.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace jb {

static_assert(sizeof(int) == 4, "preference integers are 32-bit");

/// The type a key currently holds.
enum class PrefType { Int, Float, String };

/// A stored value; the variant index matches PrefType.
using PrefValue = std::variant<int, float, std::string>;

/// Name of a type for log lines: "int", "float", "string".
const char* prefTypeName(PrefType type);

class PrefStore {
public:
    /// Largest string value accepted, in bytes (1 MiB).
    static constexpr std::size_t kMaxStringBytes = std::size_t{1} << 20;

    virtual ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // ---- Reads (from memory; never fail) ----

    /// The int under key; def when the key is absent or holds another type.
    int getInt(std::string_view key, int def) const;
    /// The float under key; def when the key is absent or holds another type.
    float getFloat(std::string_view key, float def) const;
    /// The string under key; def when the key is absent or holds another type.
    std::string getString(std::string_view key, std::string_view def) const;
    /// True when key holds a value of any type.
    bool hasKey(std::string_view key) const;
    /// The type key holds, or nullopt when it is absent.
    std::optional<PrefType> typeOf(std::string_view key) const;
    /// Number of keys held.
    std::size_t size() const { return values_.size(); }

    // ---- Writes (memory at once, then the implementation's persistence) ----

    /// Stores an int under key, replacing any value of any type.
    void setInt(std::string_view key, int value);
    /// Stores a float under key, replacing any value of any type.
    void setFloat(std::string_view key, float value);
    /// Stores a string under key, replacing any value of any type; refused (error logged, old
    /// value kept) when longer than kMaxStringBytes.
    void setString(std::string_view key, std::string_view value);

protected:
    PrefStore() = default;

    /// Called after the in-memory value of key has changed, to make the change durable. Must not
    /// throw; reports its own failures.
    virtual void persist(const std::string& key, const PrefValue& value) = 0;

    /// Places a value in memory without persisting it (for loading from a file).
    void loadValue(std::string key, PrefValue value);
    /// Every value held, in key order.
    const std::map<std::string, PrefValue, std::less<>>& values() const { return values_; }

private:
    void store(std::string_view key, PrefValue value);
    const PrefValue* find(std::string_view key, PrefType wanted) const;

    std::map<std::string, PrefValue, std::less<>> values_;
    mutable std::set<std::string, std::less<>> warnedKeys_;
};

}  // namespace jb
