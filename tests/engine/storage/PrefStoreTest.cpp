// The preference store contract, run against every implementation.

#include "engine/storage/PrefStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/base/Log.h"
#include "engine/storage/MemoryPrefStore.h"
#include "engine/storage/SqlitePrefStore.h"
#include "tests/engine/storage/TempDir.h"

namespace jb {
namespace {

// Runs one set of tests against both the in-memory and the SQLite PrefStore, so the two cannot
// drift apart in behaviour. A backend supplies open() for a new store and reopen(), which takes
// ownership of the current store and returns the one to use next. The fixture opens a store before
// each test body; the body writes through store(), may call reopen(), and checks what survived. A
// reference taken from store() must be fetched again after reopen(), because the SQLite backend
// destroys the old object.
struct MemoryBackend {
    std::unique_ptr<PrefStore> open() { return std::make_unique<MemoryPrefStore>(); }
    // An in-memory store has nothing to reopen from; it is its own later self.
    std::unique_ptr<PrefStore> reopen(std::unique_ptr<PrefStore> store) { return store; }
};

// The directory belongs to the backend and not to the store, so the file outlives the closed store
// and reopen() finds it at the same path.
struct SqliteBackend {
    test::TempDir dir;
    std::unique_ptr<PrefStore> open() {
        auto store = SqlitePrefStore::open(dir.file(kPrefFileName));
        // A store that is not persistent would still answer reads from memory, so this shows the
        // cause before a check after reopen() fails. It is EXPECT because ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(store->persistent());
        return store;
    }
    std::unique_ptr<PrefStore> reopen(std::unique_ptr<PrefStore> store) {
        // The old store must be closed first. The parameter would otherwise live until after
        // open() had run, and a second store on a file that is still held comes up read-only.
        store.reset();
        return open();
    }
};

template <class Backend>
class PrefStoreContract : public ::testing::Test {
protected:
    void SetUp() override { store_ = backend_.open(); }
    PrefStore& store() { return *store_; }
    void reopen() { store_ = backend_.reopen(std::move(store_)); }

    // Counts warnings that name the key in double quotes; with the quotes, "Gold" does not match a
    // longer key that merely contains it.
    int warningsAbout(const LogCapture& log, const std::string& key) const {
        int n = 0;
        for (const auto& line : log.lines())
            if (line.level == LogLevel::Warning &&
                line.text.find('"' + key + '"') != std::string::npos)
                ++n;
        return n;
    }

    // Declared before store_ so that it is destroyed after it: the SQLite file is closed before
    // its temporary directory goes.
    Backend backend_;
    std::unique_ptr<PrefStore> store_;
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(PrefStoreContract, Backends);

TYPED_TEST(PrefStoreContract, AbsentKeysReadTheDefaultQuietly) {
    LogCapture log;
    // The fixture is a dependent base class in a typed test, so its members are found only through
    // this->.
    PrefStore& s = this->store();
    EXPECT_EQ(s.getInt("Gold", 7), 7);
    EXPECT_EQ(s.getFloat("SoundVolume", 0.25f), 0.25f);
    EXPECT_EQ(s.getString("a", "fallback"), "fallback");
    EXPECT_FALSE(s.hasKey("Gold"));
    EXPECT_EQ(s.typeOf("Gold"), std::nullopt);
    // Reading with a default must not create the key.
    EXPECT_EQ(s.size(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

// "i3", "f0"... (Appending avoids a false -Wrestrict from GCC 12 on "literal" + std::string.)
std::string keyOf(char prefix, std::size_t i) {
    std::string key(1, prefix);
    key += std::to_string(i);
    return key;
}

TYPED_TEST(PrefStoreContract, ValuesKeepTheirTypeAndExactValueAcrossReopen) {
    // Exactly at the size limit, which is still accepted; the oversize test covers one byte more.
    const std::string big(PrefStore::kMaxStringBytes, 'x');
    const std::string withNul("a\0b", 3);
    const int ints[] = {0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // Chosen to expose lossy storage: 0.1f has no exact binary form, denorm_min is lost if tiny
    // values are flushed to zero, and the infinities have no ordinary decimal text.
    const float floats[] = {1.0f,
                            0.1f,
                            -2.5e-3f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    const std::string strings[] = {"", "rewarded ad is called", "\xC3\x9Cn\xC3\xAF \xE6\x97\xA5",
                                   withNul, big};

    PrefStore& s = this->store();
    for (std::size_t i = 0; i < std::size(ints); ++i) s.setInt(keyOf('i', i), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) s.setFloat(keyOf('f', i), floats[i]);
    for (std::size_t i = 0; i < std::size(strings); ++i) s.setString(keyOf('s', i), strings[i]);
    // NaN and negative zero stay out of the table because its check compares bits, and neither is
    // required to come back with the same bits.
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.setFloat("negativeZero", -0.0f);
    s.setInt("", 42);                  // empty key
    s.setFloat("Kill 5 Enemy", 0.6f);  // achievement names are keys
    s.setInt("isKill 5 Enemy", 1);

    this->reopen();
    // Fetched anew, since s may refer to a destroyed store from here on.
    PrefStore& r = this->store();
    for (std::size_t i = 0; i < std::size(ints); ++i) {
        std::string key = keyOf('i', i);
        EXPECT_EQ(r.typeOf(key), PrefType::Int) << key;
        // 12345 is not among the stored values, so a lost key cannot pass by returning its
        // default.
        EXPECT_EQ(r.getInt(key, 12345), ints[i]) << key;
    }
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        std::string key = keyOf('f', i);
        EXPECT_EQ(r.typeOf(key), PrefType::Float) << key;
        float got = r.getFloat(key, 12345.0f);
        // Compares the bits, which is stricter than ==.
        EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << key << ": " << got;
    }
    for (std::size_t i = 0; i < std::size(strings); ++i) {
        std::string key = keyOf('s', i);
        EXPECT_EQ(r.typeOf(key), PrefType::String) << key;
        EXPECT_EQ(r.getString(key, "default"), strings[i]) << key;
    }
    EXPECT_EQ(r.typeOf("nan"), PrefType::Float);
    EXPECT_TRUE(std::isnan(r.getFloat("nan", 0.0f)));
    // Passes for either sign, because -0.0f == 0.0f; the default of 1.0f shows that a stored value
    // was read.
    EXPECT_EQ(r.getFloat("negativeZero", 1.0f), 0.0f);  // the sign of zero is not kept
    EXPECT_EQ(r.getInt("", 0), 42);
    EXPECT_EQ(r.getFloat("Kill 5 Enemy", 0.0f), 0.6f);
    EXPECT_EQ(r.getInt("isKill 5 Enemy", 0), 1);
}

TYPED_TEST(PrefStoreContract, WriteOfAnotherTypeReplacesValueAndType) {
    PrefStore& s = this->store();
    s.setInt("k", 5);
    s.setString("k", "text");
    EXPECT_EQ(s.typeOf("k"), PrefType::String);
    EXPECT_EQ(s.getString("k", ""), "text");
    s.setFloat("k", 1.5f);
    this->reopen();
    EXPECT_EQ(this->store().typeOf("k"), PrefType::Float);
    EXPECT_EQ(this->store().getFloat("k", 0.0f), 1.5f);
    // The int, string and float writes share one entry, so an earlier type leaves nothing behind
    // under the key.
    EXPECT_EQ(this->store().size(), 1u);
}

TYPED_TEST(PrefStoreContract, ReadOfTheWrongTypeGivesTheDefaultAndWarnsOncePerKey) {
    PrefStore& s = this->store();
    s.setString("Gold", "100");
    s.setInt("SoundVolume", 1);
    LogCapture log;
    // Each key gets six mismatched reads, two per round, yet only one warning is allowed for it.
    // Nothing is converted either: the string "100" does not read as an int, and the int 1 reads
    // as the float default 0.5.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.getInt("Gold", -7), -7);
        EXPECT_EQ(s.getFloat("Gold", 2.0f), 2.0f);
        EXPECT_EQ(s.getFloat("SoundVolume", 0.5f), 0.5f);
        EXPECT_EQ(s.getString("SoundVolume", "d"), "d");
    }
    EXPECT_EQ(this->warningsAbout(log, "Gold"), 1);
    EXPECT_EQ(this->warningsAbout(log, "SoundVolume"), 1);
    // The mismatched reads changed nothing.
    EXPECT_EQ(s.getString("Gold", ""), "100");
    EXPECT_EQ(s.getInt("SoundVolume", 0), 1);
}

// Reads inside a transaction see its writes at once; a nested scope joins the outer one, and
// everything written in either is there after a reopen.
TYPED_TEST(PrefStoreContract, TransactionReadsItsWritesAndNestedScopesJoin) {
    this->store().setInt("Gold", 100);
    {
        PrefTransaction outer(this->store());
        // 100 - 40 gives 60, and the next line must see it although the transaction is still open.
        this->store().setInt("Gold", this->store().getInt("Gold", 0) - 40);
        EXPECT_EQ(this->store().getInt("Gold", 0), 60);
        {
            PrefTransaction inner(this->store());
            this->store().setString("PurchasedItem", "owned");
            this->store().setFloat("Volume", 0.5f);
        }
        EXPECT_EQ(this->store().getString("PurchasedItem", ""), "owned");
        this->store().setInt("Guns", 1);
    }
    // Both scopes have ended by now; they work on the store that this call replaces, so reopening
    // inside one would pull it from under them.
    this->reopen();
    EXPECT_EQ(this->store().getInt("Gold", 0), 60);
    EXPECT_EQ(this->store().getString("PurchasedItem", ""), "owned");
    EXPECT_EQ(this->store().getFloat("Volume", 0), 0.5f);
    EXPECT_EQ(this->store().getInt("Guns", 0), 1);
}

TYPED_TEST(PrefStoreContract, OversizeStringIsRefusedAndTheOldValueKept) {
    PrefStore& s = this->store();
    s.setInt("k", 3);
    LogCapture log;
    // One byte over the limit, tried on an existing key and on a new one.
    const std::string tooBig(PrefStore::kMaxStringBytes + 1, 'y');
    s.setString("k", tooBig);
    s.setString("fresh", tooBig);
    // One error for each refused write, and no other lines.
    EXPECT_EQ(log.lines().size(), 2u);
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Error);
    this->reopen();
    // The refused string must not change the type either: "k" is still the int 3, and "fresh" was
    // never created.
    EXPECT_EQ(this->store().typeOf("k"), PrefType::Int);
    EXPECT_EQ(this->store().getInt("k", 0), 3);
    EXPECT_FALSE(this->store().hasKey("fresh"));
}

}  // namespace
}  // namespace jb
