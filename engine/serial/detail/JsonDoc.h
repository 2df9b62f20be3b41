#pragma once
// Internal to engine/serial: a read-only JSON document built in one pass for the scene loader.
//
// Scene and template files are parsed on every load and most of their values are read once,
// so the document is a flat tree in a few large blocks: no allocation per value, strings point
// into the file text unless they hold escapes, and freeing it is freeing the blocks. Object
// members are sorted by key (byte order), so iteration order does not depend on the file.
//
// parseJson accepts strict JSON (RFC 8259, UTF-8) and reports only whether it succeeded: the
// loader asks the full parser for the message when it did not (see SceneFile.cpp).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jb::detail {

struct JsonMember;

class JsonValue {
public:
    enum class Kind : std::uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_boolean() const { return kind_ == Kind::Bool; }
    /// Any number; is_number_integer: written without fraction or exponent and within 64 bits;
    /// is_number_unsigned: such an integer without a sign.
    bool is_number() const {
        return kind_ == Kind::Int || kind_ == Kind::Unsigned || kind_ == Kind::Float;
    }
    bool is_number_integer() const { return kind_ == Kind::Int || kind_ == Kind::Unsigned; }
    bool is_number_unsigned() const { return kind_ == Kind::Unsigned; }
    bool is_string() const { return kind_ == Kind::String; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }

    bool boolean() const { return b_; }
    std::int64_t integer() const { return i_; }
    std::uint64_t unsignedInteger() const { return u_; }
    /// The number as a double, whatever its kind.
    double number() const {
        return kind_ == Kind::Float ? d_
               : kind_ == Kind::Int ? static_cast<double>(i_)
                                    : static_cast<double>(u_);
    }
    /// The decoded text of a string (valid while the document lives).
    std::string_view string() const { return {s_, count_}; }

    /// Elements of an array or members of an object; 0 for anything else.
    std::size_t size() const { return is_array() || is_object() ? count_ : 0; }
    /// Array element i (i < size()).
    const JsonValue& operator[](std::size_t i) const { return items_[i]; }
    /// Members of an object, in key order.
    const JsonMember* begin() const { return is_object() ? members_ : nullptr; }
    const JsonMember* end() const;
    /// The member value of an object, or null (also for anything but an object).
    const JsonValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    std::uint32_t count_ = 0;  // string length, elements or members
    union {
        bool b_;
        std::int64_t i_;
        std::uint64_t u_;
        double d_;
        const char* s_;
        const JsonValue* items_;
        const JsonMember* members_ = nullptr;
    };
};

struct JsonMember {
    std::string_view key;
    JsonValue value;
};

inline const JsonMember* JsonValue::end() const {
    return is_object() ? members_ + count_ : nullptr;
}

/// A parsed document: owns its text and the blocks its values live in.
class JsonDocument {
public:
    JsonDocument() = default;
    JsonDocument(JsonDocument&&) = default;
    JsonDocument& operator=(JsonDocument&&) = default;

    const JsonValue& root() const { return root_; }

private:
    friend class JsonParser;
    friend bool parseJson(std::string& text, int maxDepth, JsonDocument& out,
                          std::size_t maxValues);
    std::unique_ptr<std::string> text_;  // on the heap: views into it survive moves
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    JsonValue root_;
};

/// Parses text into out, which takes the text over (text is left empty). Returns false, leaving
/// text and out as they were, for anything that is not strict JSON, nests arrays and objects
/// deeper than maxDepth or holds more than maxValues values (it stops there, so memory stays in
/// proportion to maxValues); also for an object with a repeated key.
bool parseJson(std::string& text, int maxDepth, JsonDocument& out,
               std::size_t maxValues = std::size_t{1} << 20);

}  // namespace jb::detail
