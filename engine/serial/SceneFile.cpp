#include "engine/serial/SceneFile.h"

#include <cxxabi.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/Binding.h"
#include "engine/serial/detail/JsonDoc.h"
#include "engine/serial/detail/JsonScan.h"

namespace jb {

namespace {

namespace fs = std::filesystem;
using Json = detail::JsonValue;

// Raised inside the loader only; every public function turns it into its error message.
struct LoadFailure {
    std::string message;
};

// Does not return, so the code after a failed check can rely on what was checked.
[[noreturn]] void fail(std::string message) {
    throw LoadFailure{std::move(message)};
}

// Per-engine record of the template files whose templates are in the library.
struct LoadedTemplateFiles {
    // Holds the canonical paths made by queueFile. The record is an engine extension, so it lasts
    // from one load to the next and a file's templates are not loaded twice into the same engine.
    std::set<std::string> files;
};

std::string indexed(const std::string& label, std::size_t i) {
    return label + "[" + std::to_string(i) + "]";
}

// Where a value sits, for messages ("<file>: <object path>: <Type.field[i]>"). A location is a
// chain of pieces the loader holds anyway and is spelled out only when a message needs it, so
// reading a value costs no string building. A Where must not outlive what it was made from.
class Where {
public:
    // The conversion is implicit so that a std::string can be passed wherever a location is
    // expected. Only a view is kept; a temporary string built in a call's argument list lives
    // until that call returns, which is long enough.
    Where(const std::string& text) : text_(text) {}  // NOLINT: a plain text is a location
    /// head + sep + text, e.g. Where(here, ": ", "position").
    Where(const Where& head, std::string_view sep, std::string_view text)
        : head_(&head), sep_(sep), text_(text) {}
    /// head + "[index]".
    Where(const Where& head, std::size_t index) : head_(&head), index_(index) {}

    std::string str() const {
        std::string out;
        append(out);
        return out;
    }

private:
    // The head is written first, so the pieces come out from left to right. With here reading
    // "a.json: Box", Where(Where(here, ": ", "position"), 2) is spelled "a.json: Box:
    // position[2]".
    void append(std::string& out) const {
        if (head_ != nullptr) head_->append(out);
        out.append(sep_).append(text_);
        if (index_ != kNoIndex) out.append("[").append(std::to_string(index_)).append("]");
    }

    // The largest size_t marks a piece without an index, which keeps index 0 printable.
    static constexpr std::size_t kNoIndex = ~std::size_t{0};
    const Where* head_ = nullptr;
    std::string_view sep_;
    std::string_view text_;
    std::size_t index_ = kNoIndex;
};

std::string operator+(const Where& where, std::string_view text) {
    std::string out = where.str();
    out.append(text);
    return out;
}

// Text of up to 60 bytes is shown whole; longer text is cut there and gets "..." before the
// closing quote, so a huge string in a file cannot flood the message.
std::string quote(std::string_view s) {
    constexpr std::size_t kMax = 60;
    std::string out(1, '"');
    out.append(s.substr(0, kMax));
    if (s.size() > kMax) out.append("...");
    out.push_back('"');
    return out;
}

// A number as messages show it (the shortest text that reads back the same value).
std::string dumpNumber(const Json& v) {
    // Integers are printed from their 64-bit form, because going through a double would round
    // values above 2^53 and the message would show a number that is not in the file.
    switch (v.kind()) {
        case Json::Kind::Int:
            return std::to_string(v.integer());
        case Json::Kind::Unsigned:
            return std::to_string(v.unsignedInteger());
        default:
            return nlohmann::json(v.number()).dump();
    }
}

// "got ..." part of a wrong-type message.
std::string describe(const Json& v) {
    // Simple values are shown as they are and containers only by kind, so the message stays short
    // however large the value is.
    switch (v.kind()) {
        case Json::Kind::Null:
            return "null";
        case Json::Kind::Bool:
            return v.boolean() ? "true" : "false";
        case Json::Kind::Int:
        case Json::Kind::Unsigned:
        case Json::Kind::Float:
            return dumpNumber(v);
        case Json::Kind::String:
            return "string " + quote(v.string());
        case Json::Kind::Array:
            return "an array";
        case Json::Kind::Object:
            return "an object";
    }
    return "an unsupported value";
}

// Goes by the first letter, in lower case only, which suits the kind names it is used with:
// "integer" becomes "an integer" and "string" becomes "a string".
std::string withArticle(std::string_view noun) {
    const bool vowel =
        !noun.empty() && std::string_view("aeiou").find(noun[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

std::string joined(const std::vector<std::string>& items, std::string_view sep = ", ") {
    std::string out;
    for (const auto& s : items) {
        if (!out.empty()) out += sep;
        out += s;
    }
    return out;
}

// An unknown key is an error, so a misspelled one is reported with the allowed list and does not
// silently leave a default in place. The callers have tested that obj is an object before they
// come here.
void checkKeys(const Json& obj, std::initializer_list<std::string_view> allowed,
               const Where& where) {
    for (const detail::JsonMember& m : obj) {
        if (std::find(allowed.begin(), allowed.end(), m.key) != allowed.end()) continue;
        std::vector<std::string> names(allowed.begin(), allowed.end());
        fail(where + ": unknown key " + quote(m.key) + " (expected " + joined(names) + ")");
    }
}

// --- Text ---------------------------------------------------------------------------------------

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at "; the rest
// ("line 2, column 10: syntax error ...") is what a reader needs.
std::string parserMessage(std::string_view what) {
    // Each prefix is removed only where it is present, so a message of another form passes through
    // whole.
    if (what.starts_with("[json.exception.")) {
        const std::size_t close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    for (std::string_view prefix : {"parse error at ", "parse error: "})
        if (what.starts_with(prefix)) what.remove_prefix(prefix.size());
    return std::string(what);
}

// Takes the full parser's events and keeps nothing: it is asked only whether the text is JSON
// and, when it is not, for the message naming the fault.
struct JsonFaultFinder : nlohmann::json::json_sax_t {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override {
        message = parserMessage(e.what());
        return false;
    }
    std::string message;
};

// Text the one-pass parser refused goes through the full parser, which names the fault. The
// depth check runs before it so that hostile nesting never reaches it. Broken text is scanned
// and parsed once each, without building a document: the fuzzer and a user's half-written
// file both spend their time here.
detail::JsonDocument parseText(std::string text, const std::string& label) {
    if (text.size() > kMaxFileBytes)
        fail(label + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    detail::JsonDocument doc;
    if (detail::parseJson(text, kMaxJsonDepth, doc, kMaxJsonValues)) return doc;
    const detail::JsonScanResult scan = detail::scanJson(text, kMaxJsonDepth, kMaxJsonValues);
    if (!scan.depthError.empty()) fail(label + ": " + scan.depthError);
    if (!scan.sizeError.empty()) fail(label + ": " + scan.sizeError);
    JsonFaultFinder finder;
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &finder))
        fail(label + ": " + finder.message);
    if (!scan.duplicateKey.empty()) fail(label + ": " + scan.duplicateKey);
    // The one-pass parser refuses a few valid forms the full parser takes (a number that
    // rounds to zero); their canonical form is read.
    std::string canonical;
    try {
        canonical = nlohmann::json::parse(text.begin(), text.end()).dump();
    } catch (const nlohmann::json::exception&) {
    }
    if (!canonical.empty() && detail::parseJson(canonical, kMaxJsonDepth, doc, kMaxJsonValues))
        return doc;
    fail(label + ": not read (the text is JSON the scene reader does not take)");
}

// The size is tested before the buffer is allocated, so an oversized file costs no memory.
// parseText tests the length again because text can also come straight from a caller without
// passing through here.
std::string readFile(const fs::path& path, const std::string& label) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) fail(label + ": no such file");
    if (!fs::is_regular_file(st)) fail(label + ": not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) fail(label + ": cannot read: " + ec.message());
    if (size > kMaxFileBytes)
        fail(label + ": larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(label + ": cannot open");
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Fewer bytes than were measured means that the read failed or the file shrank in the
    // meantime; a partial text is not handed to the parser.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) fail(label + ": read failed");
    return text;
}

// Works on the text of the path alone, without touching the disk: "maps/../ui/a.json" becomes
// "ui/a.json", with forward slashes on every platform.
std::string labelOf(const fs::path& p) {
    return p.lexically_normal().generic_string();
}

// A quick look at a template file that only matches strings and brackets: the names of the
// entries of its top-level "templates" array. Null when the file is not that plain form (it
// has a "uses" list, a name with an escape, a syntax slip, ...); such a file is parsed in full,
// which reports its faults as before.
class TemplateNameScan {
public:
    explicit TemplateNameScan(std::string_view text) : s_(text) {}

    /// Every template name of the file.
    std::optional<std::vector<std::string>> names() {
        std::vector<std::string> out;
        bool sawTemplates = false;
        if (!object([&](std::string_view key) {
                if (key == "uses") return false;
                if (key != "templates") return value();
                sawTemplates = true;
                return array([&] {
                    return object([&](std::string_view inner) {
                        if (inner != "name") return value();
                        std::string_view name;
                        if (!string(&name)) return false;
                        out.emplace_back(name);
                        return true;
                    });
                });
            }))
            return std::nullopt;
        space();
        if (i_ != s_.size() || !sawTemplates) return std::nullopt;
        return out;
    }

    /// The name of the first template, from the head of a file (text may end anywhere after
    /// it): the keys before "templates" and those before the first entry's "name" must be
    /// plain. Null when the head does not show it that way (or the file has a "uses" list).
    std::optional<std::string> firstName() {
        if (!eat('{')) return std::nullopt;
        while (true) {
            std::string_view key;
            if (!string(&key) || !eat(':') || key == "uses") return std::nullopt;
            if (key == "templates") break;
            if (!value() || !eat(',')) return std::nullopt;
        }
        if (!eat('[') || !eat('{')) return std::nullopt;
        while (true) {
            std::string_view key;
            if (!string(&key) || !eat(':')) return std::nullopt;
            if (key == "name") {
                std::string_view name;
                if (!string(&name)) return std::nullopt;
                return std::string(name);
            }
            if (!value() || !eat(',')) return std::nullopt;
        }
    }

private:
    void space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
            ++i_;
    }
    bool eat(char c) {
        space();
        if (i_ >= s_.size() || s_[i_] != c) return false;
        ++i_;
        return true;
    }
    // A string without escapes (one with them makes the scan give up, never misread).
    bool string(std::string_view* out) {
        if (!eat('"')) return false;
        const std::size_t end = s_.find('"', i_);
        if (end == std::string_view::npos) return false;
        const std::string_view body = s_.substr(i_, end - i_);
        if (body.find('\\') != std::string_view::npos) return false;
        if (out != nullptr) *out = body;
        i_ = end + 1;
        return true;
    }
    template <class Member>
    bool object(Member&& member) {
        if (!eat('{')) return false;
        if (eat('}')) return true;
        do {
            std::string_view key;
            if (!string(&key) || !eat(':') || !member(key)) return false;
        } while (eat(','));
        return eat('}');
    }
    template <class Element>
    bool array(Element&& element) {
        if (!eat('[')) return false;
        if (eat(']')) return true;
        do {
            if (!element()) return false;
        } while (eat(','));
        return eat(']');
    }
    // Any value, skipped by matching brackets outside strings.
    bool value() {
        space();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '"') return string(nullptr) || skipString();
        if (c != '{' && c != '[') {
            while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']') ++i_;
            return true;
        }
        int depth = 0;
        while (i_ < s_.size()) {
            const char d = s_[i_];
            if (d == '"') {
                if (!skipString()) return false;
                continue;
            }
            ++i_;
            if (d == '{' || d == '[') {
                if (++depth > kMaxJsonDepth) return false;
            } else if (d == '}' || d == ']') {
                if (--depth == 0) return true;
            }
        }
        return false;
    }
    // A string that may hold escapes, at s_[i_] == '"'.
    bool skipString() {
        ++i_;
        while (true) {
            const std::size_t q = s_.find_first_of("\"\\", i_);
            if (q == std::string_view::npos) return false;
            if (s_[q] == '"') {
                i_ = q + 1;
                return true;
            }
            i_ = q + 2;
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// --- Scalar values ------------------------------------------------------------------------------

bool readBool(const Json& v, const Where& where) {
    if (!v.is_boolean()) fail(where + ": expected true or false, got " + describe(v));
    return v.boolean();
}

int readInt(const Json& v, const Where& where) {
    if (!v.is_number_integer()) fail(where + ": expected an integer, got " + describe(v));
    // Unsigned values get their own branch because the largest of them do not fit a signed 64-bit
    // integer. Both branches compare in 64 bits before narrowing, so 2147483647 passes and
    // 2147483648 is refused instead of wrapping to a negative number.
    if (v.is_number_unsigned()) {
        if (v.unsignedInteger() > static_cast<std::uint64_t>(INT_MAX))
            fail(where + ": integer " + dumpNumber(v) + " is out of range");
        return static_cast<int>(v.unsignedInteger());
    }
    const std::int64_t i = v.integer();
    if (i < INT_MIN || i > INT_MAX) fail(where + ": integer " + dumpNumber(v) + " is out of range");
    return static_cast<int>(i);
}

float readFloat(const Json& v, const Where& where) {
    if (!v.is_number()) fail(where + ": expected a number, got " + describe(v));
    const double d = v.number();
    // The range is tested while the value is still a double, since converting one that lies
    // outside float's range is undefined. 1e39 is refused here, while a tiny value such as 1e-50
    // passes and becomes zero.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX))
        fail(where + ": number " + dumpNumber(v) + " is out of range");
    return static_cast<float>(d);
}

// A member known to be there (checked when the value was read).
const Json& member(const Json& v, std::string_view key) {
    return *v.find(key);
}

std::string_view readString(const Json& v, const Where& where) {
    if (!v.is_string()) fail(where + ": expected a string, got " + describe(v));
    return v.string();
}

template <int N>
glm::vec<N, float> readVec(const Json& v, const Where& where) {
    // The length must match exactly; missing components are not filled in. A bad element is
    // reported with its index, for example "position[1]".
    if (!v.is_array() || v.size() != static_cast<std::size_t>(N))
        fail(where + ": expected an array of " + std::to_string(N) + " numbers, got " +
             describe(v));
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i)
        out[i] =
            readFloat(v[static_cast<std::size_t>(i)], Where(where, static_cast<std::size_t>(i)));
    return out;
}

// Returns 0 to 15, or -1 for any other character, so readColor can use it both to test the text
// and to convert it: 'c' gives 12 and 'F' gives 15.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color readColor(const Json& v, const Where& where) {
    if (v.is_string()) {
        const std::string_view s = v.string();
        // The length is tested first, so s[0] is read only from a string that has it. Once this
        // holds, hexDigit cannot return -1 in the conversion below.
        const bool shapeOk =
            (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(), [](char c) { return hexDigit(c) >= 0; });
        if (!shapeOk) fail(where + ": expected \"#rrggbb\" or \"#rrggbbaa\", got " + quote(s));
        float ch[4] = {1, 1, 1, 1};
        // Digit pairs start at positions 1, 3, 5 and, in the longer form, 7. "#ff8000" gives 255,
        // 128 and 0, that is 1, about 0.502 and 0, and alpha keeps its initial 1 because the loop
        // stops at length 7.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i)
            ch[i] =
                static_cast<float>(hexDigit(s[1 + i * 2]) * 16 + hexDigit(s[2 + i * 2])) / 255.0f;
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
        fail(where + ": expected [r, g, b, a] or \"#rrggbbaa\", got " + describe(v));
    // An array of three numbers leaves alpha at 1, like the six-digit text form.
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
        ch[i] = readFloat(v[i], Where(where, i));
        // Array channels are already on the 0..1 scale and are not divided by 255, so [255, 0, 0]
        // is refused at its first element.
        if (!(ch[i] >= 0 && ch[i] <= 1))
            fail(Where(where, i) + ": colour channel " + dumpNumber(v[i]) + " is outside 0..1");
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

// Accepts a name or an index. An enum described through plain field() has no names; for such a
// field a name is refused and an index is taken without a range check.
int readEnum(const FieldInfo& f, const Json& v, const Where& where) {
    if (v.is_string()) {
        const std::string_view s = v.string();
        // The position in enumNames is the value, so the list must follow the enum's values from 0
        // without gaps.
        for (std::size_t i = 0; i < f.enumNames.size(); ++i)
            if (f.enumNames[i] == s) return static_cast<int>(i);
        if (f.enumNames.empty())
            fail(where + ": unknown enum name " + quote(s) + " (this field takes indices)");
        fail(where + ": unknown enum name " + quote(s) + " (one of " + joined(f.enumNames) + ")");
    }
    if (!v.is_number_integer())
        fail(where + ": expected an enum name or index, got " + describe(v));
    const int i = readInt(v, where);
    // The test for an empty list also keeps size() - 1 from wrapping around. With three names,
    // index 3 is refused and the message gives the range 0..2.
    if (!f.enumNames.empty() && (i < 0 || i >= static_cast<int>(f.enumNames.size())))
        fail(where + ": enum index " + std::to_string(i) + " is out of range 0.." +
             std::to_string(f.enumNames.size() - 1));
    return i;
}

std::string objectName(const Json& v, const Where& where) {
    const std::string_view n = readString(v, where);
    if (n.empty()) fail(where + ": an object name cannot be empty");
    // References use '/' to separate the steps of a path, so resolvePath would split a name
    // containing one and look for the wrong object.
    if (n.find('/') != std::string_view::npos) fail(where + ": an object name cannot contain '/'");
    return std::string(n);
}

// Registered name of the component type a Component field accepts, for messages.
std::string acceptedTypeName(const FieldInfo& f) {
    // componentTypeName holds the compiler's own spelling from typeid, so it is compared with
    // cppType.name() and not with the scene-file name. A target type that is not registered, such
    // as a common base class, falls through to its demangled C++ name.
    for (const std::string& n : registeredComponentNames())
        if (const TypeInfo* t = findComponentType(n); t && f.componentTypeName == t->cppType.name())
            return n;
    int status = 0;
    char* d = abi::__cxa_demangle(f.componentTypeName.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && d != nullptr ? d : f.componentTypeName;
    // The demangler allocates its result with malloc, so it must be released with free; when
    // demangling failed the pointer is null and free ignores it.
    std::free(d);
    return out;
}

// Counts levels, so a root without children has height 1. The walk keeps its own stack and needs
// no recursion, whatever the depth of the tree.
int treeHeight(const GameObject& root) {
    int best = 0;
    std::vector<std::pair<const GameObject*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [o, d] = stack.back();
        stack.pop_back();
        best = std::max(best, d);
        for (const auto& c : o->children()) stack.push_back({c.get(), d + 1});
    }
    return best;
}

// Visits a parent before its children and the children in their stored order: they are pushed in
// reverse, so the first child is popped first. The children are read only after fn has returned
// for their parent.
template <class Fn>
void forEachInTree(GameObject& root, Fn&& fn) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        fn(*o);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            stack.push_back(it->get());
    }
}

// --- The loader ---------------------------------------------------------------------------------

// A reference read from a file, resolved once the whole tree it belongs to exists.
struct Fixup {
    // The slot must not move until resolve() has written it. This is why readField gives an array
    // its final length before it reads the first element.
    enum class Kind { Object, Component, Binding };
    Kind kind;
    void* slot;  // Ref<GameObject>*, Ref<Component>* or Binding*
    const FieldInfo* field;
    GameObject* holder;
    // Spelled out as a string because the Where chain it came from lives in the stack frames of
    // the build and is gone when the reference is resolved.
    std::string where;  // "<file>: <object path>: <Type.field[i]>"
    const Json* value;  // in the document, which outlives the load
};

// One tree set built from one file: a scene's roots or one template's root.
struct Unit {
    // Absolute paths are looked up among these roots only, so a template's reference cannot name
    // an object of the scene that uses it or of another template.
    std::string file;
    std::vector<GameObject*> roots;
    std::vector<Fixup> fixups;
    /// The first root of each name, filled when references are resolved.
    std::map<std::string_view, GameObject*> rootByName;
};

struct SourceFile {
    std::string label;
    fs::path path;
    std::string key;
    detail::JsonDocument doc;
    /// The file read and parsed on a worker thread, when it was started there.
    std::future<detail::JsonDocument> pending;
    /// Parsed already (a deferred file taken when one of its templates was needed).
    bool parsed = false;
};

// A template file left unparsed until one of its templates is needed (SceneLoadOptions). Only
// its head is read at first, for the name of its first template; the rest of its names are
// looked for (the whole file read and scanned) only when a template is found nowhere else.
struct DeferredFile {
    std::string label;
    fs::path path;
    std::string key;
    std::string text;       // the whole file once read
    bool complete = false;  // every template name is known (the whole file was scanned)
    bool taken = false;
};

/// Bytes read of a deferred file's head.
constexpr std::size_t kHeadBytes = 4096;

// The first n bytes of a file (fewer when it is shorter); empty when it cannot be read.
std::string readHead(const fs::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string text(n, '\0');
    if (!in) return {};
    in.read(text.data(), static_cast<std::streamsize>(n));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The unbuilt paths of SceneLoadOptions as a tree of names.
struct UnbuiltNode {
    std::map<std::string, UnbuiltNode, std::less<>> children;
    bool leaf = false;
};

// Uses nothing but its arguments, so it can run on a worker thread. A LoadFailure thrown there is
// stored in the future and thrown again by get(), and so reaches the user like one from the main
// thread.
detail::JsonDocument readAndParse(const fs::path& path, const std::string& label) {
    return parseText(readFile(path, label), label);
}

// The state goes from Pending through Building to Built. Meeting a template that is still Building
// means that it contains itself, directly or through others.
struct StagedTemplate {
    enum class State { Pending, Building, Built };
    std::string name;
    std::string file;
    // Borrowed from the source file's document; buildTemplates clears it when it frees the
    // documents.
    const Json* entry = nullptr;
    std::unique_ptr<GameObject> root;
    State state = State::Pending;
    /// 0 for a template that copies no other template from this load, else one more than the
    /// deepest template it copies.
    int nesting = 0;
};

class Loader {
public:
    explicit Loader(Engine& engine) : engine_(engine) {
        // Stays null until a load into this engine has recorded its first files; queueFile then
        // has nothing to compare with.
        if (const auto* loaded = engine.extension<LoadedTemplateFiles>()) loaded_ = &loaded->files;
    }

    /// Takes a load's options; before anything is queued.
    void setOptions(const SceneLoadOptions& options, const std::string& label) {
        for (const std::string& path : options.unbuilt) {
            std::string_view p = path;
            while (p.starts_with('/')) p.remove_prefix(1);
            if (p.empty()) fail(label + ": unbuilt object path is empty");
            UnbuiltNode* node = &unbuilt_;
            while (!p.empty()) {
                const std::size_t slash = p.find('/');
                node = &node->children[std::string(p.substr(0, slash))];
                p.remove_prefix(slash == std::string_view::npos ? p.size() : slash + 1);
            }
            node->leaf = true;
        }
        deferring_ = !options.unbuilt.empty();
    }

    /// Queues a template file, or the *.json files of a folder, and what they use.
    void useTemplatePath(const fs::path& path, const std::string& where) {
        std::error_code ec;
        const fs::file_status st = fs::status(path, ec);
        if (ec || !fs::exists(st)) {
            const std::string label = labelOf(path);
            std::string message = where + ": no such file or folder";
            // loadTemplates passes the path itself as the location, and then it is not printed a
            // second time.
            if (where != label) message.append(" ").append(quote(label));
            fail(std::move(message));
        }
        if (fs::is_directory(st)) {
            std::vector<fs::path> found;
            // Looks only at the folder itself, not at folders inside it.
            for (const auto& e : fs::directory_iterator(path, ec))
                if (e.path().extension() == ".json" && e.is_regular_file(ec))
                    found.push_back(e.path());
            if (ec) fail(where + ": cannot list " + quote(labelOf(path)) + ": " + ec.message());
            // The order in which a folder is listed is unspecified. Sorting makes the build order,
            // and with it the first error reported, repeatable.
            std::sort(found.begin(), found.end());
            for (const auto& f : found) queueFile(f);
        } else {
            queueFile(path);
        }
    }

    /// Reads the "uses" list of a document whose file lives in baseDir.
    void readUses(const Json& doc, const fs::path& baseDir, const std::string& label) {
        // A missing list means that the document uses nothing.
        auto it = doc.find("uses");
        if (it == nullptr) return;
        if (!it->is_array())
            fail(label + ": uses: expected an array of paths, got " + describe(*it));
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string where = label + ": " + indexed("uses", i);
            const std::string_view rel = readString((*it)[i], where);
            if (rel.empty()) fail(where + ": empty path");
            // Paths are relative to the folder of the document that lists them, not to the working
            // directory; an absolute path replaces baseDir altogether.
            useTemplatePath(baseDir / rel, where);
        }
    }

    /// Parses every queued file (and the files they use) and builds their templates.
    void buildTemplates() {
        processQueued();
        for (StagedTemplate& t : staged_) ensureBuilt(t, t.file + ": " + t.name);
        // Every template is built and its references settled: the files' text is done with,
        // and freeing it now keeps it out of the peak while the scene is built.
        if (!deferring_) releaseText();
    }

    /// Builds the templates of the deferred files that were taken and settles their template
    /// references, until nothing new is taken (after the scene is built).
    void finishDeferred() {
        if (!deferring_) return;
        while (true) {
            const std::size_t trees = trees_.size();
            for (StagedTemplate& t : staged_) ensureBuilt(t, t.file + ": " + t.name);
            resolveTemplateRefs();
            if (trees_.size() == trees) break;
        }
        releaseText();
    }

    /// Builds a scene document's roots (templates must be built first).
    std::vector<std::unique_ptr<GameObject>> buildScene(const Json& doc, const std::string& label) {
        auto it = doc.find("objects");
        if (it == nullptr) fail(label + ": missing \"objects\"");
        if (!it->is_array()) fail(label + ": objects: expected an array, got " + describe(*it));
        Unit unit{label, {}, {}, {}};
        std::vector<std::unique_ptr<GameObject>> roots;
        for (std::size_t i = 0; i < it->size(); ++i) {
            std::unique_ptr<GameObject> root;
            buildObject(unit, (*it)[i], nullptr, &root, label + ": " + indexed("objects", i),
                        nullptr, 1, deferring_ ? &unbuilt_ : nullptr);
            roots.push_back(std::move(root));
        }
        resolve(unit);
        for (auto& r : roots) trees_.push_back({label, r.get()});
        return roots;
    }

    /// Builds a single object tree (templates from the library and this load).
    std::unique_ptr<GameObject> buildSingle(const Json& entry, const std::string& label) {
        Unit unit{label, {}, {}, {}};
        std::unique_ptr<GameObject> root;
        // The object is the only root of its unit, so its references can reach objects of its own
        // tree and nothing else.
        buildObject(unit, entry, nullptr, &root, label, nullptr, 1);
        resolve(unit);
        trees_.push_back({label, root.get()});
        return root;
    }

    /// Points every template reference of the built trees at its template (the trees not seen
    /// by an earlier call).
    void resolveTemplateRefs() {
        // By index: settling a reference may take a deferred file, whose templates join trees_.
        for (; refsResolved_ < trees_.size(); ++refsResolved_) {
            // Copies, not references into trees_: it may grow meanwhile.
            const std::string file = trees_[refsResolved_].first;
            GameObject* const tree = trees_[refsResolved_].second;
            forEachInTree(*tree, [&](GameObject& o) {
                for (const auto& c : o.components()) {
                    if (!hasTemplateFields(c->type())) continue;
                    for (const FieldInfo& f : c->type().fields) {
                        if (f.kind != FieldKind::Template) continue;
                        // The location is spelled out only for a message.
                        auto where = [&] {
                            return file + ": " + o.path() + ": " + c->type().name + "." + f.name;
                        };
                        void* addr = f.address(*c);
                        if (!f.array) {
                            resolveTemplateRef(*static_cast<TemplateRef*>(addr), where);
                            continue;
                        }
                        auto& v = *static_cast<std::vector<TemplateRef>*>(addr);
                        for (std::size_t i = 0; i < v.size(); ++i)
                            resolveTemplateRef(v[i], [&] { return indexed(where(), i); });
                    }
                }
            });
        }
    }

    /// Hands the new templates to the engine and records their files. Nothing can fail here.
    void commit() {
        // Only ownership is handed on. The prototype pointers set by resolveTemplateRefs are the
        // addresses of these same root objects, so this has to come after that step and not before
        // it.
        for (StagedTemplate& t : staged_) engine_.addTemplate(t.name, std::move(t.root));
        // A load without new files adds no record to the engine.
        if (files_.empty()) return;
        auto* loaded = engine_.extension<LoadedTemplateFiles>();
        if (loaded == nullptr) loaded = &engine_.emplaceExtension<LoadedTemplateFiles>();
        for (const SourceFile& f : files_) loaded->files.insert(f.key);
    }

    // A missing version is accepted and a given one must be the integer 1. The function is static
    // so that a scene's version can be tested before a Loader is made.
    static void checkVersion(const Json& doc, const std::string& label) {
        auto it = doc.find("version");
        if (it != nullptr && readInt(*it, label + ": version") != 1)
            fail(label + ": version: only version 1 is known");
    }

private:
    // Reading and parsing touch nothing shared, so the next few files queued after the one
    // being built are read on worker threads meanwhile. Files are still taken in queue order,
    // so the first failure reported is the same as when reading one after the other. Only a
    // few run at once: each thread's allocations stay in its own heap, which a later thread
    // reuses but the main thread does not.
    void startReading(std::size_t from) {
#if JB_PLATFORM_WEB
        // The web build has no threads (a std::async there never runs): each file is read
        // when its turn comes.
        (void)from;
        return;
#endif
        const std::size_t until = std::min(files_.size(), from + kReadAhead);
        for (std::size_t k = std::max(from, started_); k < until; ++k) {
            SourceFile& f = files_[k];
            if (f.parsed) continue;
            try {
                f.pending = std::async(std::launch::async, readAndParse, f.path, f.label);
            } catch (const std::system_error&) {
                // No thread to be had: the file is read when its turn comes.
            }
        }
        started_ = std::max(started_, until);
    }

    // The answer is kept per type, because the tree walk asks again for every component.
    // try_emplace finds the entry or makes it in one lookup, and fresh tells which of the two
    // happened.
    bool hasTemplateFields(const TypeInfo& type) {
        auto [it, fresh] = templateFields_.try_emplace(&type, false);
        if (fresh)
            it->second =
                std::any_of(type.fields.begin(), type.fields.end(),
                            [](const FieldInfo& f) { return f.kind == FieldKind::Template; });
        return it->second;
    }

    void queueFile(const fs::path& path) {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(path, ec);
        const std::string key = (ec ? fs::absolute(path) : canonical).string();
        if (loaded_ != nullptr && loaded_->count(key) != 0) return;
        if (!queued_.insert(key).second) return;
        if (deferring_ && defer(path, key)) return;
        files_.push_back({labelOf(path), path, key, {}});
    }

    // Keeps a file aside, unparsed, when a scan finds its template names and none of them is
    // defined elsewhere already (a clash is parsed in full, which reports it as before).
    bool defer(const fs::path& path, const std::string& key) {
        const std::string label = labelOf(path);
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec) return false;
        std::string text;
        std::vector<std::string> names;
        bool complete = size <= kHeadBytes;
        if (complete) {
            text = readFile(path, label);
            std::optional<std::vector<std::string>> all = TemplateNameScan(text).names();
            if (!all) return false;
            names = std::move(*all);
        } else {
            std::optional<std::string> first =
                TemplateNameScan(readHead(path, kHeadBytes)).firstName();
            if (!first) return false;
            names.push_back(std::move(*first));
        }
        if (clashes(names)) return false;
        DeferredFile& d = deferred_.emplace_back();
        d.label = label;
        d.path = path;
        d.key = key;
        d.text = std::move(text);
        d.complete = complete;
        for (const std::string& n : names) deferredByName_.emplace(n, &d);
        return true;
    }

    // Whether a name is defined elsewhere already; a deferred file that defines it is taken,
    // so that its parse reports the clash as before.
    bool clashes(const std::vector<std::string>& names) {
        bool clash = false;
        for (const std::string& n : names) {
            if (auto other = deferredByName_.find(n); other != deferredByName_.end()) {
                take(*other->second);
                clash = true;
            }
            clash = clash || byName_.count(n) != 0 || engine_.findTemplate(n) != nullptr;
        }
        return clash;
    }

    // Reads and scans the deferred files known by their head only, in the order they were
    // listed, for all their names, until one defines name; a file the scan cannot read
    // plainly, or whose names clash, is taken.
    void scanDeferredInFull(std::string_view name) {
        for (DeferredFile& d : deferred_) {
            if (deferredByName_.count(name) != 0 || byName_.count(name) != 0) return;
            if (d.complete || d.taken) continue;
            d.complete = true;
            d.text = readFile(d.path, d.label);
            std::optional<std::vector<std::string>> all = TemplateNameScan(d.text).names();
            if (!all) {
                take(d);
                continue;
            }
            std::vector<std::string> more;
            for (std::string& n : *all)
                if (auto it = deferredByName_.find(n);
                    it == deferredByName_.end() || it->second != &d)
                    more.push_back(std::move(n));
            if (clashes(more)) {
                take(d);
                continue;
            }
            for (const std::string& n : more) deferredByName_.emplace(n, &d);
        }
    }

    // Queues a deferred file, parsed now.
    void take(DeferredFile& d) {
        if (d.taken) return;
        d.taken = true;
        SourceFile& f = files_.emplace_back();
        f.label = d.label;
        f.path = d.path;
        f.key = d.key;
        f.doc = parseText(d.text.empty() ? readFile(d.path, d.label) : std::move(d.text), d.label);
        f.parsed = true;
    }

    // Takes the deferred file that defines a template of this name and stages its templates;
    // false when no deferred file does.
    bool takeDeferred(std::string_view name) {
        auto it = deferredByName_.find(name);
        if (it == deferredByName_.end()) {
            // Not the first template of a file: look through the rest of their names.
            scanDeferredInFull(name);
            processQueued();
            if (byName_.count(name) != 0) return true;
            it = deferredByName_.find(name);
        }
        if (it == deferredByName_.end() || it->second->taken) return byName_.count(name) != 0;
        take(*it->second);
        processQueued();
        return byName_.count(name) != 0;
    }

    // Parses the queued files not yet read (and the files they use) and stages their templates.
    void processQueued() {
        for (; processed_ < files_.size(); ++processed_) {
            SourceFile& f = files_[processed_];
            startReading(processed_ + 1);
            if (!f.parsed)
                f.doc = f.pending.valid() ? f.pending.get() : readAndParse(f.path, f.label);
            f.parsed = true;
            const Json& doc = f.doc.root();
            if (!doc.is_object())
                fail(f.label + ": expected a template file object, got " + describe(doc));
            checkKeys(doc, {"version", "uses", "templates"}, f.label);
            checkVersion(doc, f.label);
            readUses(doc, f.path.parent_path(), f.label);
            stageTemplates(f);
        }
    }

    void releaseText() {
        for (SourceFile& f : files_) f.doc = {};
        for (StagedTemplate& t : staged_) t.entry = nullptr;
    }

    void stageTemplates(const SourceFile& f) {
        auto it = f.doc.root().find("templates");
        if (it == nullptr) fail(f.label + ": missing \"templates\"");
        if (!it->is_array()) fail(f.label + ": templates: expected an array, got " + describe(*it));
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& e = (*it)[i];
            const std::string where = f.label + ": " + indexed("templates", i);
            if (!e.is_object()) fail(where + ": expected an object, got " + describe(e));
            auto n = e.find("name");
            if (n == nullptr) fail(where + ": a template needs a \"name\"");
            const std::string name = objectName(*n, where + ": name");
            // Names are shared by all files of a load and by the engine's library. A second
            // definition is refused, so which template a name means does not depend on the order
            // of the files.
            if (auto other = byName_.find(name); other != byName_.end())
                fail(where + ": template " + quote(name) + " is also defined in " +
                     other->second->file);
            if (engine_.findTemplate(name) != nullptr)
                fail(where + ": template " + quote(name) + " is already in the template library");
            // Appending to the deque does not move the earlier elements, which byName_, building_
            // and references held during a build depend on.
            StagedTemplate& t = staged_.emplace_back();
            t.name = name;
            t.file = f.label;
            t.entry = &e;
            byName_[name] = &t;
        }
    }

    void ensureBuilt(StagedTemplate& t, const Where& usedAt) {
        if (t.state == StagedTemplate::State::Built) return;
        if (t.state == StagedTemplate::State::Building) {
            // building_ runs from the outermost template inwards, so the cycle is its tail from t
            // on. With A, B and C being built and C using B, the message reads "B -> C -> B".
            std::vector<std::string> cycle;
            auto from = std::find(building_.begin(), building_.end(), &t);
            for (auto it = from; it != building_.end(); ++it) cycle.push_back((*it)->name);
            cycle.push_back(t.name);
            fail(usedAt + ": templates nested in a cycle: " + joined(cycle, " -> "));
        }
        // Each template being built encloses the next, so a longer chain is too deep already;
        // this also bounds the recursion.
        if (static_cast<int>(building_.size()) > kMaxTemplateNesting) failTooNested(usedAt);
        t.state = StagedTemplate::State::Building;
        building_.push_back(&t);
        Unit unit{t.file, {}, {}, {}};
        // May come back to ensureBuilt through templateSource, which is why the state and the
        // stack are set before this call.
        buildObject(unit, *t.entry, nullptr, &t.root, t.file + ": " + t.name, nullptr, 1);
        // A template's own references are settled before anything copies it, so each copy's
        // references can be pointed at the copy.
        resolve(unit);
        trees_.push_back({t.file, t.root.get()});
        building_.pop_back();
        t.state = StagedTemplate::State::Built;
    }

    [[noreturn]] static void failTooNested(const Where& where) {
        fail(where + ": templates nested more than " + std::to_string(kMaxTemplateNesting) +
             " deep");
    }

    const GameObject* templateSource(const std::string& name, const Where& where) {
        if (auto it = byName_.find(name); it != byName_.end()) {
            StagedTemplate& src = *it->second;
            ensureBuilt(src, where);
            if (!building_.empty()) {
                StagedTemplate& outer = *building_.back();
                outer.nesting = std::max(outer.nesting, src.nesting + 1);
                if (outer.nesting > kMaxTemplateNesting) failTooNested(where);
            }
            return src.root.get();
        }
        if (const GameObject* t = engine_.findTemplate(name)) return t;
        if (takeDeferred(name)) return templateSource(name, where);
        fail(where + ": no template " + quote(name));
    }

    template <class Where>
    void resolveTemplateRef(TemplateRef& r, const Where& where) {
        if (r.name.empty() || r.prototype != nullptr) return;
        if (byName_.count(r.name) == 0 && engine_.findTemplate(r.name) == nullptr)
            takeDeferred(r.name);
        if (auto it = byName_.find(r.name); it != byName_.end()) {
            if (it->second->state != StagedTemplate::State::Built) {
                const std::string at = where();
                ensureBuilt(*it->second, ::jb::Where(at));
            }
            r.prototype = it->second->root.get();
        } else {
            r.prototype = engine_.findTemplate(r.name);
        }
        if (r.prototype == nullptr) fail(where() + ": no template " + quote(r.name));
    }

    // Copies a template tree under parent (or as a new detached root into *rootOut).
    GameObject* copyTree(const GameObject& source, GameObject* parent,
                         std::unique_ptr<GameObject>* rootOut, const Where& where) {
        // Receives the name of the component type that stopped the copy, which the message passes
        // on.
        std::string uncopyable;
        std::unique_ptr<GameObject> copy = Engine::cloneTree(source, &uncopyable);
        if (copy == nullptr)
            fail(where + ": template " + quote(source.name()) + ": component type " +
                 quote(uncopyable) + " cannot be copied");
        // With a parent the copy joins that parent's tree. Without one, rootOut must not be null
        // and takes ownership.
        if (parent != nullptr) return &Engine::adoptDetached(*parent, std::move(copy));
        *rootOut = std::move(copy);
        return rootOut->get();
    }

    GameObject& buildObject(Unit& u, const Json& e, GameObject* parent,
                            std::unique_ptr<GameObject>* rootOut, const Where& at,
                            const Where* parentHere, int depth,
                            const UnbuiltNode* unbuilt = nullptr) {
        if (!e.is_object()) fail(at + ": expected an object, got " + describe(e));
        std::string name = "GameObject";
        if (auto it = e.find("name"); it != nullptr)
            name = objectName(*it, Where(at, ": ", "name"));
        else if (auto t = e.find("template"); t != nullptr && t->is_string())
            name = std::string(t->string());
        // "<file>: <object path>"
        const Where file(u.file);
        const Where here =
            parentHere != nullptr ? Where(*parentHere, "/", name) : Where(file, ": ", name);
        checkKeys(e,
                  {"name", "tag", "layer", "active", "static", "position", "rotation", "scale",
                   "template", "components", "children"},
                  here);
        if (depth > kMaxObjectDepth)
            fail(here + ": object hierarchy deeper than " + std::to_string(kMaxObjectDepth) +
                 " levels");

        // An unbuilt object (SceneLoadOptions) is made bare; below an unbuilt path's parent
        // the names are compared further down.
        bool bare = false;
        const UnbuiltNode* below = nullptr;
        if (unbuilt != nullptr)
            if (auto it = unbuilt->children.find(name); it != unbuilt->children.end()) {
                bare = it->second.leaf;
                below = &it->second;
            }

        GameObject* obj = nullptr;
        if (auto t = e.find("template"); t != nullptr && !bare) {
            const Where tmplAt(here, ": ", "template");
            const std::string tmplName(readString(*t, tmplAt));
            const GameObject* source = templateSource(tmplName, tmplAt);
            if (depth - 1 + treeHeight(*source) > kMaxObjectDepth)
                fail(here + ": template " + quote(tmplName) +
                     " makes the object hierarchy deeper than " + std::to_string(kMaxObjectDepth) +
                     " levels");
            obj = copyTree(*source, parent, rootOut, here);
            obj->setName(name);
        } else if (parent != nullptr) {
            obj = &parent->addChild(name);
        } else {
            *rootOut = Engine::makeDetached(name);
            obj = rootOut->get();
        }
        if (parent == nullptr) u.roots.push_back(obj);
        if (bare) shells_.insert(obj);

        if (auto it = e.find("tag"); it != nullptr)
            obj->setTag(std::string(readString(*it, Where(here, ": ", "tag"))));
        if (auto it = e.find("layer"); it != nullptr) {
            const int layer = readInt(*it, Where(here, ": ", "layer"));
            if (layer < 0 || layer > 31)
                fail(here + ": layer: " + std::to_string(layer) + " is not in 0..31");
            obj->setLayer(layer);
        }
        if (auto it = e.find("active"); it != nullptr)
            obj->setActive(readBool(*it, Where(here, ": ", "active")));
        if (auto it = e.find("static"); it != nullptr)
            obj->setStatic(readBool(*it, Where(here, ": ", "static")));
        if (auto it = e.find("position"); it != nullptr)
            obj->setLocalPosition(readVec<3>(*it, Where(here, ": ", "position")));
        if (auto it = e.find("rotation"); it != nullptr)
            obj->setLocalRotation(eulerDegrees(readVec<3>(*it, Where(here, ": ", "rotation"))));
        if (auto it = e.find("scale"); it != nullptr) {
            if (it->is_number())
                obj->setLocalScale(Vec3(readFloat(*it, Where(here, ": ", "scale"))));
            else
                obj->setLocalScale(readVec<3>(*it, Where(here, ": ", "scale")));
        }

        if (bare) return *obj;
        if (auto it = e.find("components"); it != nullptr) {
            if (!it->is_array())
                fail(here + ": components: expected an array, got " + describe(*it));
            for (std::size_t i = 0; i < it->size(); ++i) readComponent(u, *obj, (*it)[i], here, i);
        }
        if (auto it = e.find("children"); it != nullptr) {
            if (!it->is_array()) fail(here + ": children: expected an array, got " + describe(*it));
            const Where children(here, ": ", "children");
            for (std::size_t i = 0; i < it->size(); ++i)
                buildObject(u, (*it)[i], obj, nullptr, Where(children, i), &here, depth + 1, below);
        }
        return *obj;
    }

    void readComponent(Unit& u, GameObject& obj, const Json& c, const Where& here,
                       std::size_t index) {
        const Where components(here, ": ", "components");
        const Where at(components, index);
        if (!c.is_object()) fail(at + ": expected an object, got " + describe(c));
        checkKeys(c, {"type", "enabled", "fields"}, at);
        auto t = c.find("type");
        if (t == nullptr) fail(at + ": missing \"type\"");
        const std::string_view typeName = readString(*t, Where(at, ": ", "type"));
        const TypeInfo* type = findComponentType(typeName);
        if (type == nullptr) fail(at + ": unknown component type " + quote(typeName));
        // create is empty for a type that cannot be default-constructed; calling it would throw
        // std::bad_function_call.
        if (!type->create)
            fail(at + ": component type " + quote(typeName) + " cannot be made from scene data");
        std::unique_ptr<Component> made = type->create();
        // Set before the component is handed over, so addComponent receives it in its final
        // enabled state.
        if (auto en = c.find("enabled"); en != nullptr)
            made->setEnabled(readBool(*en, Where(at, ": ", "enabled")));
        Component& comp = obj.addComponent(std::move(made));
        auto fields = c.find("fields");
        if (fields == nullptr) return;
        if (!fields->is_object())
            fail(at + ": fields: expected an object, got " + describe(*fields));
        // From here on a message names the type and field, as in "Spinner.speed", which says more
        // than the index of the component.
        const Where typeAt(here, ": ", typeName);
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            const Where where(typeAt, ".", it->key);
            const FieldInfo* f = type->findField(it->key);
            if (f == nullptr) {
                // The list of known fields is put together only for the message.
                std::vector<std::string> names;
                for (const FieldInfo& fi : type->fields) names.push_back(fi.name);
                const std::string tn(typeName);
                fail(where + ": unknown field" +
                     (names.empty() ? std::string(" (" + tn + " has no fields)")
                                    : " (" + tn + " has " + joined(names) + ")"));
            }
            readField(u, *f, comp, it->value, where, obj);
        }
    }

    void readField(Unit& u, const FieldInfo& f, Component& c, const Json& v, const Where& where,
                   GameObject& holder) {
        // For a wrapped field, asking for the address counts as a write. This is done only for
        // fields that the file sets, so the others are not marked as changed.
        void* addr = f.address(c);
        if (!f.array) {
            readElement(u, f, addr, v, where, holder);
            return;
        }
        if (!v.is_array())
            fail(where + ": expected an array of " + fieldKindName(f.kind) + " values, got " +
                 describe(v));
        // Clearing first drops the defaults from the constructor, so every element starts from its
        // default value. The length is final before the first element is read, because the
        // references queued by readElement keep pointers to the elements.
        auto fill = [&](auto* vec) {
            vec->clear();
            vec->resize(v.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                readElement(u, f, &(*vec)[i], v[i], Where(where, i), holder);
        };
        switch (f.kind) {
            // std::vector<bool> packs its elements into bits and has no bool whose address could
            // be passed to readElement, so it is filled here.
            case FieldKind::Bool: {
                auto& vec = *static_cast<std::vector<bool>*>(addr);
                vec.assign(v.size(), false);
                for (std::size_t i = 0; i < v.size(); ++i) vec[i] = readBool(v[i], Where(where, i));
                break;
            }
            // Enum arrays share this case because their elements have the size of an int;
            // readElement still goes by f.kind and accepts names for them.
            case FieldKind::Int:
            case FieldKind::Enum:
                fill(static_cast<std::vector<int>*>(addr));
                break;
            case FieldKind::Float:
                fill(static_cast<std::vector<float>*>(addr));
                break;
            case FieldKind::String:
                fill(static_cast<std::vector<std::string>*>(addr));
                break;
            case FieldKind::Vec2:
                fill(static_cast<std::vector<Vec2>*>(addr));
                break;
            case FieldKind::Vec3:
                fill(static_cast<std::vector<Vec3>*>(addr));
                break;
            case FieldKind::Color:
                fill(static_cast<std::vector<Color>*>(addr));
                break;
            case FieldKind::Object:
                fill(static_cast<std::vector<Ref<GameObject>>*>(addr));
                break;
            // This one case serves arrays of every Ref<T>, which share the layout of
            // Ref<Component>. Whether the target has the right type is tested later through
            // f.accepts.
            case FieldKind::Component:
                fill(static_cast<std::vector<Ref<Component>>*>(addr));
                break;
            case FieldKind::Template:
                fill(static_cast<std::vector<TemplateRef>*>(addr));
                break;
            case FieldKind::Binding:
                fill(static_cast<std::vector<Binding>*>(addr));
                break;
        }
    }

    // Reads one value of f's kind into slot (the field itself or one array element). References
    // are queued and settled by resolve().
    void readElement(Unit& u, const FieldInfo& f, void* slot, const Json& v, const Where& where,
                     GameObject& holder) {
        // The shape of a reference is checked here in full, so that resolve() can read its members
        // without testing them again. What it points to is checked there.
        switch (f.kind) {
            case FieldKind::Bool:
                *static_cast<bool*>(slot) = readBool(v, where);
                break;
            case FieldKind::Int:
                *static_cast<int*>(slot) = readInt(v, where);
                break;
            case FieldKind::Float:
                *static_cast<float*>(slot) = readFloat(v, where);
                break;
            case FieldKind::String:
                *static_cast<std::string*>(slot) = readString(v, where);
                break;
            case FieldKind::Vec2:
                *static_cast<Vec2*>(slot) = readVec<2>(v, where);
                break;
            case FieldKind::Vec3:
                *static_cast<Vec3*>(slot) = readVec<3>(v, where);
                break;
            case FieldKind::Color:
                *static_cast<Color*>(slot) = readColor(v, where);
                break;
            case FieldKind::Enum:
                *static_cast<int*>(slot) = readEnum(f, v, where);
                break;
            case FieldKind::Object:
                *static_cast<Ref<GameObject>*>(slot) = nullptr;
                // The slot has just been cleared, so null in the file removes a default that the
                // component set itself.
                if (v.is_null()) break;
                if (!v.is_string())
                    fail(where + ": expected an object path or null, got " + describe(v));
                u.fixups.push_back({Fixup::Kind::Object, slot, &f, &holder, where.str(), &v});
                break;
            case FieldKind::Component:
                *static_cast<Ref<Component>*>(slot) = nullptr;
                if (v.is_null()) break;
                if (v.is_object()) {
                    checkKeys(v, {"object", "component"}, where);
                    if (!v.contains("object")) fail(where + ": missing \"object\"");
                    // Called for its type check; the text is read again when the reference is
                    // resolved.
                    readString(member(v, "object"), Where(where, ".", "object"));
                    if (v.contains("component"))
                        readString(member(v, "component"), Where(where, ".", "component"));
                } else if (!v.is_string()) {
                    fail(where +
                         ": expected an object path, {\"object\", \"component\"} or null, got " +
                         describe(v));
                }
                u.fixups.push_back({Fixup::Kind::Component, slot, &f, &holder, where.str(), &v});
                break;
            case FieldKind::Template: {
                auto& r = *static_cast<TemplateRef*>(slot);
                r = TemplateRef{};
                if (v.is_null()) break;
                // Only the name is kept now; resolveTemplateRefs fills in the prototype when all
                // templates are built.
                r.name = readString(v, where);
                if (r.name.empty()) fail(where + ": empty template name (use null for none)");
                break;
            }
            case FieldKind::Binding: {
                *static_cast<Binding*>(slot) = Binding{};
                // Null is not accepted here, unlike for the reference kinds: a field without a
                // call is simply left out of the file.
                if (!v.is_object())
                    fail(where + ": expected a bound call {\"target\", \"op\", ...}, got " +
                         describe(v));
                checkKeys(v, {"target", "component", "op", "arg"}, where);
                if (!v.contains("target")) fail(where + ": missing \"target\"");
                if (!v.contains("op")) fail(where + ": missing \"op\"");
                readString(member(v, "target"), Where(where, ".", "target"));
                if (readString(member(v, "op"), Where(where, ".", "op")).empty())
                    fail(where + ".op: empty operation name");
                if (v.contains("component"))
                    readString(member(v, "component"), Where(where, ".", "component"));
                // The type of "arg" has not been looked at yet, because it depends on the
                // operation, which is known only once the target is found.
                u.fixups.push_back({Fixup::Kind::Binding, slot, &f, &holder, where.str(), &v});
                break;
            }
        }
    }

    GameObject* resolvePath(const Unit& u, GameObject& holder, const std::string& text,
                            const std::string& where) {
        std::string_view p = text;
        GameObject* found = nullptr;
        if (p == "." || p.starts_with("./")) {
            GameObject* root = holder.root();
            p.remove_prefix(p.size() == 1 ? 1 : 2);
            found = p.empty() ? root : root->findPath(p);
        } else {
            if (p.starts_with('/')) p.remove_prefix(1);
            if (p.empty()) fail(where + ": empty object path (use null for none)");
            const std::size_t slash = p.find('/');
            const std::string_view first = p.substr(0, slash);
            if (auto it = u.rootByName.find(first); it != u.rootByName.end())
                found = slash == std::string_view::npos ? it->second
                                                        : it->second->findPath(p.substr(slash + 1));
        }
        if (found == nullptr && !intoUnbuilt(u, holder, text))
            fail(where + ": no object at " + quote(text));
        return found;
    }

    // Whether a path that finds nothing passes through an unbuilt object on its way.
    bool intoUnbuilt(const Unit& u, GameObject& holder, std::string_view p) const {
        if (shells_.empty()) return false;
        GameObject* at = nullptr;
        if (p == "." || p.starts_with("./")) {
            at = holder.root();
            p.remove_prefix(p.size() == 1 ? 1 : 2);
        } else {
            if (p.starts_with('/')) p.remove_prefix(1);
            const std::size_t slash = p.find('/');
            auto it = u.rootByName.find(p.substr(0, slash));
            if (it == u.rootByName.end()) return false;
            at = it->second;
            p.remove_prefix(slash == std::string_view::npos ? p.size() : slash + 1);
        }
        while (at != nullptr) {
            if (shells_.count(at) != 0) return true;
            if (p.empty()) return false;
            const std::size_t slash = p.find('/');
            at = at->findPath(p.substr(0, slash));
            p.remove_prefix(slash == std::string_view::npos ? p.size() : slash + 1);
        }
        return false;
    }

    void resolve(Unit& u) {
        if (u.fixups.empty()) return;
        for (GameObject* r : u.roots) u.rootByName.emplace(r->name(), r);
        std::set<GameObject*> dropped;  // holders of bound calls into unbuilt objects
        for (Fixup& fx : u.fixups) {
            switch (fx.kind) {
                case Fixup::Kind::Object:
                    *static_cast<Ref<GameObject>*>(fx.slot) =
                        resolvePath(u, *fx.holder, std::string(fx.value->string()), fx.where);
                    break;
                case Fixup::Kind::Component:
                    resolveComponent(u, fx);
                    break;
                case Fixup::Kind::Binding:
                    if (!resolveBinding(u, fx)) dropped.insert(fx.holder);
                    break;
            }
        }
        u.fixups.clear();
        for (GameObject* holder : dropped) dropUnbuiltCalls(*holder);
    }

    // Removes the bound calls left empty by resolveBinding from the holder's call lists.
    static void dropUnbuiltCalls(GameObject& holder) {
        for (const auto& c : holder.components())
            for (const FieldInfo& f : c->type().fields) {
                if (f.kind != FieldKind::Binding || !f.array) continue;
                auto& list = *static_cast<std::vector<Binding>*>(f.address(*c));
                std::erase_if(list, [](const Binding& b) { return b.op.empty(); });
            }
    }

    void resolveComponent(const Unit& u, Fixup& fx) {
        const bool plain = fx.value->is_string();
        const std::string path(plain ? fx.value->string() : member(*fx.value, "object").string());
        const std::string typeName(!plain && fx.value->contains("component")
                                       ? member(*fx.value, "component").string()
                                       : std::string_view());
        GameObject* target = resolvePath(u, *fx.holder, path, fx.where);
        if (target == nullptr) return;  // into an unbuilt object: the slot stays null
        const FieldInfo& f = *fx.field;
        Component* comp = nullptr;
        if (!typeName.empty()) {
            if (findComponentType(typeName) == nullptr)
                fail(fx.where + ": unknown component type " + quote(typeName));
            comp = target->getComponentByTypeName(typeName);
            if (comp == nullptr) fail(fx.where + ": " + target->path() + " has no " + typeName);
            if (f.accepts && !f.accepts(*comp))
                fail(fx.where + ": " + typeName + " is not a " + acceptedTypeName(f));
        } else {
            for (const auto& c : target->components())
                if (!f.accepts || f.accepts(*c)) {
                    comp = c.get();
                    break;
                }
            if (comp == nullptr)
                fail(fx.where + ": " + target->path() + " has no " + acceptedTypeName(f));
        }
        *static_cast<Ref<Component>*>(fx.slot) = Ref<Component>(comp);
    }

    // False when the call's target is inside an unbuilt object: the slot is left empty.
    bool resolveBinding(const Unit& u, Fixup& fx) {
        const Json& v = *fx.value;
        Binding b;
        b.target = resolvePath(u, *fx.holder, std::string(member(v, "target").string()), fx.where);
        if (b.target.get() == nullptr) {
            *static_cast<Binding*>(fx.slot) = Binding{};
            return false;
        }
        b.op = member(v, "op").string();
        if (v.contains("component")) b.component = member(v, "component").string();
        GameObject& target = *b.target;
        // The operations this call reaches, with the type that declares each.
        std::vector<std::pair<const TypeInfo*, const OpInfo*>> ops;
        if (!b.component.empty()) {
            const TypeInfo* type = findComponentType(b.component);
            if (type == nullptr) fail(fx.where + ": unknown component type " + quote(b.component));
            if (target.getComponentByTypeName(b.component) == nullptr)
                fail(fx.where + ": " + target.path() + " has no " + b.component);
            const OpInfo* op = type->findOp(b.op);
            if (op == nullptr)
                fail(fx.where + ": no operation " + quote(b.op) + " on " + b.component);
            ops.push_back({type, op});
        } else {
            for (const auto& c : target.components())
                if (const OpInfo* op = c->type().findOp(b.op)) ops.push_back({&c->type(), op});
            if (ops.empty())
                fail(fx.where + ": no operation " + quote(b.op) + " on any component of " +
                     target.path());
        }
        if (auto a = v.find("arg"); a != nullptr) {
            for (const auto& [type, op] : ops)
                if (op->arg != ops.front().second->arg)
                    fail(fx.where + ": " + ops.front().first->name + "." + b.op + " and " +
                         type->name + "." + b.op + " take different arguments; name the component");
            b.arg = readArg(u, fx, *ops.front().first, *ops.front().second, *a);
        }
        *static_cast<Binding*>(fx.slot) = std::move(b);
        return true;
    }

    // Converts the JSON value to the exact alternative that the operation expects, because argFits
    // compares without conversion.
    OpArg readArg(const Unit& u, Fixup& fx, const TypeInfo& type, const OpInfo& op, const Json& a) {
        const std::string opName = type.name + "." + op.name;
        // Always throws, although its type does not say so, which is why a break still follows the
        // first call. An integer operation given "x" yields: takes an integer argument, got string
        // "x".
        auto wrong = [&]() {
            fail(fx.where + ": operation " + opName + " takes " +
                 (op.arg == OpArgKind::None ? std::string("no argument")
                                            : withArticle(opArgKindName(op.arg)) + " argument") +
                 ", got " + describe(a));
        };
        const std::string where = fx.where + ".arg";
        switch (op.arg) {
            case OpArgKind::None:
                wrong();
                break;
            case OpArgKind::Int:
                // The kind is tested here for a message that names the operation; readInt then
                // adds the range check.
                if (!a.is_number_integer()) wrong();
                return readInt(a, where);
            case OpArgKind::Float:
                // A whole number such as 3 is accepted as well and becomes the float 3.0, so the
                // variant holds the float that the operation takes.
                if (!a.is_number()) wrong();
                return readFloat(a, where);
            case OpArgKind::String:
                if (!a.is_string()) wrong();
                return std::string(a.string());
            case OpArgKind::Bool:
                if (!a.is_boolean()) wrong();
                return a.boolean();
            case OpArgKind::Object:
                // Null passes an empty reference to the operation, which is different from giving
                // no argument.
                if (a.is_null()) return Ref<GameObject>{};
                if (!a.is_string()) wrong();
                return Ref<GameObject>(resolvePath(u, *fx.holder, std::string(a.string()), where));
        }
        return {};
    }

    Engine& engine_;
    const std::set<std::string>* loaded_ = nullptr;
    std::set<std::string> queued_;
    std::deque<SourceFile> files_;
    std::size_t processed_ = 0;  // files_ before this index are parsed and staged
    std::size_t started_ = 0;    // files_ before this index are read or being read
    static constexpr std::size_t kReadAhead = 4;
    std::deque<StagedTemplate> staged_;
    std::map<std::string, StagedTemplate*, std::less<>> byName_;
    std::vector<StagedTemplate*> building_;  // outermost first
    std::vector<std::pair<std::string, GameObject*>> trees_;
    std::size_t refsResolved_ = 0;  // trees_ before this index have their template refs settled
    std::unordered_map<const TypeInfo*, bool> templateFields_;
    // SceneLoadOptions: the unbuilt objects, the deferred template files.
    bool deferring_ = false;
    UnbuiltNode unbuilt_;
    std::set<const GameObject*> shells_;
    std::deque<DeferredFile> deferred_;
    std::map<std::string, DeferredFile*, std::less<>> deferredByName_;
};

// Runs a load step, turning every failure into one message.
template <class Fn>
bool guarded(std::string& error, const std::string& label, Fn&& fn) {
    // LoadFailure does not derive from std::exception, so it needs its own handler, and its
    // message already begins with a location. Other exceptions, such as one from the filesystem
    // library, get the label put in front. On success error is left as it was.
    try {
        fn();
        return true;
    } catch (const LoadFailure& f) {
        error = f.message;
    } catch (const std::exception& e) {
        error = label + ": " + e.what();
    }
    return false;
}

bool loadSceneDoc(Engine& engine, std::string text, const std::string& label,
                  const fs::path& baseDir, SceneContent& out, std::string& error,
                  const SceneLoadOptions& options = {}) {
    return guarded(error, label, [&] {
        const detail::JsonDocument parsed = parseText(std::move(text), label);
        const Json& doc = parsed.root();
        if (!doc.is_object()) fail(label + ": expected a scene object, got " + describe(doc));
        checkKeys(doc, {"version", "uses", "objects"}, label);
        Loader::checkVersion(doc, label);
        Loader loader(engine);
        loader.setOptions(options, label);
        loader.readUses(doc, baseDir, label);
        loader.buildTemplates();
        auto roots = loader.buildScene(doc, label);
        loader.resolveTemplateRefs();
        loader.finishDeferred();
        loader.commit();
        for (auto& r : roots) out.roots.push_back(std::move(r));
    });
}

}  // namespace

SceneBuilder jsonSceneBuilder(std::string path, std::function<SceneLoadOptions(Engine&)> options) {
    return [path = std::move(path), options = std::move(options)](Engine& engine, SceneContent& out,
                                                                  std::string& error) {
        return loadSceneFile(engine, path, out, error,
                             options ? options(engine) : SceneLoadOptions{});
    };
}

bool loadSceneFile(Engine& engine, const std::string& path, SceneContent& out, std::string& error,
                   const SceneLoadOptions& options) {
    std::string text;
    if (!guarded(error, path, [&] { text = readFile(path, path); })) return false;
    return loadSceneDoc(engine, std::move(text), path, fs::path(path).parent_path(), out, error,
                        options);
}

// sourceName appears only in messages, while baseDir is where the "uses" paths start. The text is
// copied, so the caller's view is needed only during the call.
bool loadSceneJson(Engine& engine, std::string_view json, SceneContent& out, std::string& error,
                   std::string_view sourceName, std::string_view baseDir) {
    return loadSceneDoc(engine, std::string(json), std::string(sourceName), fs::path(baseDir), out,
                        error);
}

// The path may be a file or a folder. Loading the same path into the same engine again succeeds
// and adds nothing, because queueFile skips the files that commit recorded.
bool loadTemplates(Engine& engine, const std::string& path, std::string& error) {
    return guarded(error, path, [&] {
        Loader loader(engine);
        loader.useTemplatePath(path, labelOf(path));
        loader.buildTemplates();
        loader.resolveTemplateRefs();
        loader.commit();
    });
}

std::unique_ptr<GameObject> buildObjectFromJson(Engine& engine, std::string_view json,
                                                std::string& error, std::string_view sourceName) {
    const std::string label(sourceName);
    std::unique_ptr<GameObject> root;
    const bool ok = guarded(error, label, [&] {
        const detail::JsonDocument parsed = parseText(std::string(json), label);
        // The document is the object entry itself, without "version" or "uses", so the templates
        // it names must already be in the engine's library.
        const Json& doc = parsed.root();
        Loader loader(engine);
        root = loader.buildSingle(doc, label);
        loader.resolveTemplateRefs();
    });
    // root is already set when resolveTemplateRefs fails, so the outcome is taken from ok; the
    // half-settled tree is then freed and not returned.
    return ok ? std::move(root) : nullptr;
}

}  // namespace jb
