/*
 * Turns JSON text into a tree of small tagged values that can be looked up by key. A
 * recursive-descent parser walks the text once, collects the children of each open container on
 * shared scratch stacks, and copies them into the document's memory blocks when the container
 * closes. Strings without escapes stay views into the text the document owns, so text, blocks and
 * tree must live together. Object members are sorted as the object closes, and key lookup relies
 * on that order. Parsing reports only success or failure: malformed text, a duplicate key and an
 * exceeded limit look the same to the caller.
 */
#include "engine/serial/detail/JsonDoc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#include "engine/base/CharConv.h"
#include "engine/serial/detail/JsonScan.h"

namespace jb::detail {

// Values are copied into raw byte blocks that are later freed as bytes, so no destructor runs for
// them. A member that owned memory would leak.
static_assert(std::is_trivially_copyable_v<JsonValue> &&
              std::is_trivially_destructible_v<JsonValue>);

// Returns null both for a missing key and for a value that is not an object, so a caller that must
// tell these apart checks the kind first. The pointer leads into the document's blocks and lasts
// only as long as they do.
const JsonValue* JsonValue::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const JsonMember* first = members_;
    const JsonMember* last = members_ + count_;
    // Most objects have a handful of members; a scan beats the search below for those.
    if (count_ <= 8) {
        for (const JsonMember* m = first; m != last; ++m)
            if (m->key == key) return &m->value;
        return nullptr;
    }
    // Valid only because the parser sorted the members with the same key comparison; changing one
    // order means changing the other. The result is the first key not less than the wanted one, so
    // it still has to be compared for equality.
    const JsonMember* it = std::lower_bound(
        first, last, key, [](const JsonMember& m, std::string_view k) { return m.key < k; });
    return it != last && it->key == key ? &it->value : nullptr;
}

// Serves one parse of one document, whose text must be in place before construction because the
// cursor is taken from it. After a failure the scratch stacks and the document are left half
// filled, so both are to be discarded.
class JsonParser {
public:
    JsonParser(JsonDocument& doc, int maxDepth, std::size_t maxValues)
        : doc_(doc),
          p_(doc.text_->data()),
          end_(p_ + doc.text_->size()),
          maxDepth_(maxDepth),
          valuesLeft_(maxValues) {}

    bool run() {
        skipSpace();
        if (!value(doc_.root_, 0)) return false;
        skipSpace();
        // Text left after the root value is an error, so "1 2" fails here. Empty or blank text
        // already failed in value().
        return p_ == end_;
    }

private:
    struct Failed {};

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // Room for n objects of T in the document's blocks.
    template <class T>
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        constexpr std::size_t kAlign = alignof(std::max_align_t);
        // Rounds the offset up so that any type may follow a string of odd length: with an
        // alignment of 16, an offset of 5 becomes 16.
        used_ = (used_ + kAlign - 1) & ~(kAlign - 1);
        if (bytes > blockSize_ - used_) {
            // A request larger than the usual block gets a block of exactly its own size. Whatever
            // was left in the previous block is not used again.
            const std::size_t size = std::max(kBlockBytes, bytes);
            // Left uninitialised: every byte handed out is written before it is read.
            doc_.blocks_.emplace_back(new std::byte[size]);
            block_ = doc_.blocks_.back().get();
            blockSize_ = size;
            used_ = 0;
        }
        T* out = reinterpret_cast<T*>(block_ + used_);
        used_ += bytes;
        return out;
    }

    bool literal(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // Expects p_ on the first character of the value, with white space already skipped. Containers
    // count against the limit as well as their elements, so [1,2] uses three values; object keys
    // go straight to string() and use none.
    bool value(JsonValue& out, int depth) {
        if (p_ == end_ || valuesLeft_ == 0) return false;
        --valuesLeft_;
        switch (*p_) {
            case '{':
                return object(out, depth);
            case '[':
                return array(out, depth);
            case '"': {
                std::string_view s;
                if (!string(s)) return false;
                out.kind_ = JsonValue::Kind::String;
                out.s_ = s.data();
                out.count_ = static_cast<std::uint32_t>(s.size());
                return true;
            }
            case 't':
                out.kind_ = JsonValue::Kind::Bool;
                out.b_ = true;
                // Only the word itself is matched. In "truex" the x is left over, and the
                // enclosing container or run() rejects it.
                return literal("true", 4);
            case 'f':
                out.kind_ = JsonValue::Kind::Bool;
                out.b_ = false;
                return literal("false", 5);
            case 'n':
                out.kind_ = JsonValue::Kind::Null;
                return literal("null", 4);
            default:
                return number(out);
        }
    }

    bool array(JsonValue& out, int depth) {
        // The root has depth 0, so a limit of 1 accepts [1] but refuses [[1]]. This check also
        // bounds the recursion through value().
        if (depth >= maxDepth_) return false;
        ++p_;
        // Marks where this array's elements start on the shared stack. For [1,[2,3]] the inner
        // array starts at 1, copies out 2 and 3, and cuts the stack back to 1 before the outer
        // array pushes it as its second element.
        const std::size_t base = items_.size();
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else {
            while (true) {
                skipSpace();
                // Nested containers use items_ above this one's elements and give it back.
                JsonValue v;
                if (!value(v, depth + 1)) return false;
                items_.push_back(v);
                skipSpace();
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    // The next round demands another value, so a trailing comma as in [1,] fails
                    // when value() meets the bracket.
                    continue;
                }
                if (*p_ != ']') return false;
                ++p_;
                break;
            }
        }
        const std::size_t n = items_.size() - base;
        JsonValue* items = allocate<JsonValue>(n);
        std::uninitialized_copy(items_.begin() + static_cast<std::ptrdiff_t>(base), items_.end(),
                                items);
        items_.resize(base);
        out.kind_ = JsonValue::Kind::Array;
        out.items_ = items;
        out.count_ = static_cast<std::uint32_t>(n);
        return true;
    }

    bool object(JsonValue& out, int depth) {
        if (depth >= maxDepth_) return false;
        ++p_;
        const std::size_t base = members_.size();
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            while (true) {
                skipSpace();
                if (p_ == end_ || *p_ != '"') return false;
                JsonMember m;
                if (!string(m.key)) return false;
                skipSpace();
                if (p_ == end_ || *p_ != ':') return false;
                ++p_;
                skipSpace();
                // The value goes into a local member because parsing it may grow members_ and move
                // its storage.
                if (!value(m.value, depth + 1)) return false;
                members_.push_back(m);
                skipSpace();
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ != '}') return false;
                ++p_;
                break;
            }
        }
        const std::size_t n = members_.size() - base;
        JsonMember* members = allocate<JsonMember>(n);
        std::uninitialized_copy(members_.begin() + static_cast<std::ptrdiff_t>(base),
                                members_.end(), members);
        members_.resize(base);
        std::sort(members, members + n,
                  [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
        for (std::size_t i = 1; i < n; ++i)
            if (members[i - 1].key == members[i].key) return false;
        out.kind_ = JsonValue::Kind::Object;
        out.members_ = members;
        out.count_ = static_cast<std::uint32_t>(n);
        return true;
    }

    bool hex4(const char* at, unsigned& out) const {
        if (end_ - at < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(at[i]);
            if (d < 0) return false;
            out = out * 16 + static_cast<unsigned>(d);
        }
        return true;
    }

    // Length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong forms, no
    // surrogates, nothing past U+10FFFF), or 0.
    std::size_t utf8Length(const unsigned char* p) const {
        const auto* end = reinterpret_cast<const unsigned char*>(end_);
        const unsigned c = p[0];
        std::size_t n = 0;
        // Range allowed for the second byte; the special lead bytes below narrow it. After 0xE0 a
        // byte under 0xA0 would be an overlong form, and 0xED 0xA0 would begin a surrogate.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return 0;
        }
        // Must come before p[1] is read, since the text may end inside a sequence.
        if (end - p < static_cast<std::ptrdiff_t>(n)) return 0;
        if (p[1] < lo || p[1] > hi) return 0;
        for (std::size_t i = 2; i < n; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return 0;
        return n;
    }

    // A string at p_ (on its opening quote); out views the file text unless it holds escapes.
    bool string(std::string_view& out) {
        const char* start = ++p_;
        bool escaped = false;
        while (true) {
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c == '\\') {
                escaped = true;
                if (end_ - p_ < 2) return false;
                // Steps over the escaped character unseen, so that \" does not end the string.
                // Whether the escape is a legal one is decided in the decoding pass below.
                p_ += 2;
                continue;
            }
            if (c < 0x80) {
                ++p_;
                continue;
            }
            const std::size_t n = utf8Length(reinterpret_cast<const unsigned char*>(p_));
            if (n == 0) return false;
            p_ += n;
        }
        const char* stop = p_++;
        if (!escaped) {
            out = std::string_view(start, static_cast<std::size_t>(stop - start));
            return true;
        }
        scratch_.clear();
        for (const char* q = start; q < stop;) {
            if (*q != '\\') {
                scratch_.push_back(*q++);
                continue;
            }
            const char e = q[1];
            q += 2;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    scratch_.push_back(e);
                    break;
                case 'b':
                    scratch_.push_back('\b');
                    break;
                case 'f':
                    scratch_.push_back('\f');
                    break;
                case 'n':
                    scratch_.push_back('\n');
                    break;
                case 'r':
                    scratch_.push_back('\r');
                    break;
                case 't':
                    scratch_.push_back('\t');
                    break;
                case 'u': {
                    unsigned cp = 0;
                    // hex4 is bounded by the end of the text, not of the string, but an escape cut
                    // short fails on the closing quote, which is no hex digit.
                    if (!hex4(q, cp)) return false;
                    q += 4;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low = 0;
                        if (stop - q < 6 || q[0] != '\\' || q[1] != 'u' || !hex4(q + 2, low) ||
                            low < 0xDC00 || low > 0xDFFF)
                            return false;
                        q += 6;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(scratch_, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        // scratch_ is reused by the next escaped string, so the decoded text needs a copy that
        // lives with the document.
        char* copy = allocate<char>(scratch_.size());
        std::memcpy(copy, scratch_.data(), scratch_.size());
        out = std::string_view(copy, scratch_.size());
        return true;
    }

    bool number(JsonValue& out) {
        const char* start = p_;
        const char* q = p_;
        auto digits = [&] {
            const char* from = q;
            while (q != end_ && *q >= '0' && *q <= '9') ++q;
            return q != from;
        };
        const bool negative = q != end_ && *q == '-';
        if (negative) ++q;
        if (q == end_) return false;
        // A leading zero stands alone: in "012" the number ends after the 0 and the caller rejects
        // the 1 that follows.
        if (*q == '0') {
            ++q;
        } else if (!digits()) {
            return false;
        }
        bool integral = true;
        if (q != end_ && *q == '.') {
            ++q;
            integral = false;
            if (!digits()) return false;
        }
        if (q != end_ && (*q == 'e' || *q == 'E')) {
            ++q;
            integral = false;
            if (q != end_ && (*q == '+' || *q == '-')) ++q;
            if (!digits()) return false;
        }
        p_ = q;
        // The spelling decides the kind: 7 becomes Unsigned, -7 becomes Int and 7.0 becomes Float.
        // Readers that want an integer have to handle both integer kinds.
        if (integral) {
            if (negative) {
                std::int64_t i = 0;
                if (std::from_chars(start, q, i).ec == std::errc{}) {
                    out.kind_ = JsonValue::Kind::Int;
                    out.i_ = i;
                    return true;
                }
            } else {
                std::uint64_t u = 0;
                if (std::from_chars(start, q, u).ec == std::errc{}) {
                    out.kind_ = JsonValue::Kind::Unsigned;
                    out.u_ = u;
                    return true;
                }
            }
        }
        // Integers beyond 64 bits become floating-point numbers; anything out of the double
        // range (either way) is left to the full parser's verdict.
        double d = 0;
        const auto r = fromChars(start, q, d);
        if (r.ec != std::errc{} || r.ptr != q || !std::isfinite(d)) return false;
        out.kind_ = JsonValue::Kind::Float;
        out.d_ = d;
        return true;
    }

    static constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

    JsonDocument& doc_;
    const char* p_;
    const char* end_;
    int maxDepth_;
    // Counts down across the whole document, not per container.
    std::size_t valuesLeft_;
    std::byte* block_ = nullptr;
    // Zero until the first block exists, which makes the first request for any bytes open one.
    std::size_t blockSize_ = 0;
    std::size_t used_ = 0;
    // This and members_ work as stacks shared by all nesting levels, so containers need no
    // temporary vector of their own.
    std::vector<JsonValue> items_;
    std::vector<JsonMember> members_;
    std::string scratch_;
};

// Takes over the text on success and moves it back on failure, so the caller can still use it, for
// instance to work out a message. out is assigned only after a complete parse.
bool parseJson(std::string& text, int maxDepth, JsonDocument& out, std::size_t maxValues) {
    JsonDocument doc;
    // The string sits on the heap so that its characters stay put when the document is moved. A
    // short string held directly could carry its characters inside itself, and the views into it
    // would dangle.
    doc.text_ = std::make_unique<std::string>(std::move(text));
    JsonParser parser(doc, maxDepth, maxValues);
    if (!parser.run()) {
        text = std::move(*doc.text_);
        return false;
    }
    out = std::move(doc);
    return true;
}

}  // namespace jb::detail
