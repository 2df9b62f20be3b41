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
// - Writes made inside a PrefTransaction reach the disk together when it ends: after a kill the
//   file holds all of them or none. Outside one, each write is its own transaction.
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
    /// Called when the outermost PrefTransaction ends, to make every change persisted inside it
    /// durable at once. Must not throw; reports its own failures.
    virtual void commitTransaction() {}
    /// True while a PrefTransaction is open: persist may hold changes back until commit.
    bool inTransaction() const { return transactionDepth_ > 0; }

    /// Places a value in memory without persisting it (for loading from a file).
    void loadValue(std::string key, PrefValue value);
    /// Every value held, in key order.
    const std::map<std::string, PrefValue, std::less<>>& values() const { return values_; }

private:
    friend class PrefTransaction;

    void store(std::string_view key, PrefValue value);
    const PrefValue* find(std::string_view key, PrefType wanted) const;

    std::map<std::string, PrefValue, std::less<>> values_;
    mutable std::set<std::string, std::less<>> warnedKeys_;
    int transactionDepth_ = 0;
};

/// Scope whose writes reach the disk all together or not at all: one game action that changes
/// several values (gold and what it bought) opens one, and a kill at any moment leaves the file
/// with the state before the action or after it, never a part.
///
/// - Reads inside the scope see its writes at once (memory changes at each call, as always).
/// - Nesting joins: a scope opened while another is open on the same store adds nothing of its
///   own; the writes of both commit when the outermost one ends. So a helper may open a scope
///   without knowing whether its caller has one.
/// - There is no rollback: the values are already in memory, and the end of the outermost scope
///   commits them. When that commit fails, the store keeps them as unsaved and retries them
///   together with its next write (see the implementation).
/// - The store must outlive the scope. Not copyable or movable; hold one in a std::optional to
///   keep it open across frames.
class PrefTransaction {
public:
    /// Opens a scope on store (or joins the one already open).
    explicit PrefTransaction(PrefStore& store);
    /// Commits when this is the outermost scope.
    ~PrefTransaction();
    PrefTransaction(const PrefTransaction&) = delete;
    PrefTransaction& operator=(const PrefTransaction&) = delete;

private:
    PrefStore& store_;
};

}  // namespace jb
