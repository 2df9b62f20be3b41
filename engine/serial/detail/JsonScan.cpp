/*
 * Walks JSON text once to find nesting or value counts past the given limits and keys repeated
 * within one object, and holds the hex and UTF-8 helpers its key decoding uses. The scan keeps one
 * frame per open bracket; an object's frame collects the decoded keys seen so far, and closing the
 * bracket drops them. Passing a limit ends the scan at once, while a repeated key is noted and the
 * scan goes on, so one result can hold both. Grammar is not checked: mismatched brackets and
 * unterminated strings pass through without an error.
 */
#include "engine/serial/detail/JsonScan.h"

#include <set>
#include <vector>

namespace jb::detail {

namespace {

std::string at(int line, int column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// On failure out may hold the digits read so far, so callers use it only after a true result. The
// length test comes first and keeps the loop inside s.
bool hex4(std::string_view s, std::size_t i, unsigned& out) {
    if (s.size() < i + 4) return false;
    out = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
        const int d = hexDigit(s[k]);
        if (d < 0) return false;
        out = out * 16 + static_cast<unsigned>(d);
    }
    return true;
}

// The text a key stands for. An escape the parser would refuse is kept as written: that key
// fails the parse anyway, so how it compares does not matter.
std::string decodeKey(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size();) {
        // A backslash that ends the body has no escape letter to look at and is copied like any
        // other character.
        if (body[i] != '\\' || i + 1 >= body.size()) {
            out.push_back(body[i++]);
            continue;
        }
        const char e = body[i + 1];
        const char* simple = nullptr;
        switch (e) {
            case '"':
                simple = "\"";
                break;
            case '\\':
                simple = "\\";
                break;
            case '/':
                simple = "/";
                break;
            case 'b':
                simple = "\b";
                break;
            case 'f':
                simple = "\f";
                break;
            case 'n':
                simple = "\n";
                break;
            case 'r':
                simple = "\r";
                break;
            case 't':
                simple = "\t";
                break;
            default:
                break;
        }
        if (simple != nullptr) {
            out.push_back(*simple);
            i += 2;
            continue;
        }
        unsigned cp = 0;
        if (e == 'u' && hex4(body, i + 2, cp)) {
            std::size_t used = 6;
            unsigned low = 0;
            if (cp >= 0xD800 && cp <= 0xDBFF && body.size() >= i + 12 && body[i + 6] == '\\' &&
                body[i + 7] == 'u' && hex4(body, i + 8, low) && low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                used = 12;
            }
            appendUtf8(out, cp);
            i += used;
            continue;
        }
        // Only the backslash is copied here; the character after it goes through the loop as
        // ordinary text.
        out.push_back(body[i++]);
    }
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lead byte tells the sequence length and each later byte carries six bits: 0xE9 becomes C3
// A9, 0x20AC becomes E2 82 AC. The value is not range-checked; decodeKey passes at most 0x10FFFF.
void appendUtf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
        s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

JsonScanResult scanJson(std::string_view text, int maxDepth, std::size_t maxValues) {
    JsonScanResult result;
    struct Frame {
        bool object;
        std::set<std::string> keys;
    };
    std::vector<Frame> stack;
    int line = 1;
    // advance runs before a character is examined, so the first one on a line is reported as
    // column 1. Columns count bytes, not code points.
    int column = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Values: the root, one per comma, one more in each container that is not empty.
    std::size_t values = 0;
    bool opened = true;  // the next token starts the root or a container's first value
    auto advance = [&](char c) {
        if (c == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    };
    auto countValue = [&] {
        // With maxValues 3 the fourth value stops the scan. A comma stands for the value after it,
        // so for such a value the position is the comma's.
        if (++values <= maxValues) return true;
        result.sizeError = at(line, column) + "more than " + std::to_string(maxValues) + " values";
        return false;
    };
    while (i < n) {
        const char c = text[i];
        advance(c);
        if (opened && !isSpace(c)) {
            opened = false;
            // A closing bracket here means the container is empty and adds nothing. [1,[],{"a":2}]
            // counts 5: the root, 1, the empty array, the object and 2.
            if (c != ']' && c != '}' && !countValue()) return result;
        }
        if (c == '"') {
            const int keyLine = line;
            const int keyColumn = column;
            const std::size_t start = i + 1;
            std::size_t j = start;
            bool escaped = false;
            while (j < n && text[j] != '"') {
                if (text[j] == '\\' && j + 1 < n) {
                    escaped = true;
                    advance(text[j]);
                    ++j;
                }
                advance(text[j]);
                ++j;
            }
            const std::string_view body = text.substr(start, j - start);
            if (j < n) advance(text[j]);  // closing quote
            // For an unterminated string j is n, so i ends up past n; the k < n tests below and
            // the loop condition both allow for that.
            i = j + 1;
            if (!stack.empty() && stack.back().object && result.duplicateKey.empty()) {
                // Looks ahead with its own index: the main loop still passes over this white
                // space, so line and column count it once.
                std::size_t k = i;
                while (k < n && isSpace(text[k])) ++k;
                if (k < n && text[k] == ':' &&
                    !stack.back().keys.insert(escaped ? decodeKey(body) : std::string(body)).second)
                    result.duplicateKey =
                        at(keyLine, keyColumn) + "duplicate key \"" + std::string(body) + "\"";
            }
            continue;
        }
        if (c == '{' || c == '[') {
            // Tested before the push, so maxDepth 2 accepts two open brackets and refuses the
            // third.
            if (static_cast<int>(stack.size()) >= maxDepth) {
                result.depthError =
                    at(line, column) + "nested deeper than " + std::to_string(maxDepth) + " levels";
                return result;
            }
            stack.push_back({c == '{', {}});
            opened = true;
        } else if ((c == '}' || c == ']') && !stack.empty()) {
            // Either closer pops whatever is on top. The empty-stack test above keeps a stray
            // closer from popping nothing.
            stack.pop_back();
        } else if (c == ',' && !stack.empty()) {
            if (!countValue()) return result;
        }
        ++i;
    }
    return result;
}

}  // namespace jb::detail
