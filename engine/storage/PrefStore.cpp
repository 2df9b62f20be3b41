/*
 * Keeps typed values in one in-memory map and hands each change to the virtual persist. Typed
 * reads share find, which compares the variant's index with the wanted type; the setters share
 * store, which updates the map before persisting. Transaction scopes only count depth on the
 * store, and the drop to zero triggers commitTransaction.
 */
#include "engine/storage/PrefStore.h"

#include "engine/base/Log.h"

namespace jb {

const char* prefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    return "int";
}

PrefStore::~PrefStore() = default;

const PrefValue* PrefStore::find(std::string_view key, PrefType wanted) const {
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    // Relies on PrefType listing its values in the variant's order: a held string has index 2,
    // which is PrefType::String.
    auto held = static_cast<PrefType>(it->second.index());
    if (held == wanted) return &it->second;
    // The set records the key alone, so once warned about, a key stays silent even if it later
    // holds another wrong type.
    if (warnedKeys_.insert(std::string(key)).second) {
        log::warning("Preference \"" + std::string(key) + "\" holds type " + prefTypeName(held) +
                     ", read as " + prefTypeName(wanted) + "; using the default");
    }
    return nullptr;
}

int PrefStore::getInt(std::string_view key, int def) const {
    const PrefValue* v = find(key, PrefType::Int);
    return v != nullptr ? std::get<int>(*v) : def;
}

float PrefStore::getFloat(std::string_view key, float def) const {
    const PrefValue* v = find(key, PrefType::Float);
    return v != nullptr ? std::get<float>(*v) : def;
}

std::string PrefStore::getString(std::string_view key, std::string_view def) const {
    const PrefValue* v = find(key, PrefType::String);
    return v != nullptr ? std::get<std::string>(*v) : std::string(def);
}

bool PrefStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<PrefType> PrefStore::typeOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return static_cast<PrefType>(it->second.index());
}

void PrefStore::setInt(std::string_view key, int value) {
    store(key, PrefValue(value));
}

void PrefStore::setFloat(std::string_view key, float value) {
    store(key, PrefValue(value));
}

void PrefStore::setString(std::string_view key, std::string_view value) {
    // A value of exactly kMaxStringBytes still passes.
    if (value.size() > kMaxStringBytes) {
        log::error("Preference \"" + std::string(key) + "\" not written: the value is " +
                   std::to_string(value.size()) + " bytes, over the limit of " +
                   std::to_string(kMaxStringBytes) + "; the old value is kept");
        return;
    }
    store(key, PrefValue(std::in_place_type<std::string>, value));
}

void PrefStore::store(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), std::move(value)).first;
    } else {
        it->second = std::move(value);
    }
    // Passes the map's own entry because value has been moved from by now.
    persist(it->first, it->second);
}

PrefTransaction::PrefTransaction(PrefStore& store) : store_(store) {
    ++store_.transactionDepth_;
}

PrefTransaction::~PrefTransaction() {
    // Two nested scopes count 2, 1, 0; at 0 inTransaction() is already false when the commit runs.
    if (--store_.transactionDepth_ == 0) store_.commitTransaction();
}

// A key loaded twice keeps the later value and type.
void PrefStore::loadValue(std::string key, PrefValue value) {
    values_.insert_or_assign(std::move(key), std::move(value));
}

}  // namespace jb
