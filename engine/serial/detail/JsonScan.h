#pragma once
// Internal to engine/serial: a structural pass over JSON text that runs before the parser, and
// the escape helpers it shares with the parser.

#include <cstddef>
#include <string>
#include <string_view>

namespace jb::detail {

/// What the pre-parse scan found; empty strings when nothing.
struct JsonScanResult {
    /// "line L, column C: ..." when brackets nest deeper than the limit (the scan stops there).
    std::string depthError;
    /// "line L, column C: more than N values" at the value past the limit (the scan stops there).
    std::string sizeError;
    /// "line L, column C: duplicate key ..." for the first key repeated inside one object.
    std::string duplicateKey;
};

/// Value of a hexadecimal digit, or -1.
int hexDigit(char c);
/// Appends code point cp to s as UTF-8.
void appendUtf8(std::string& s, unsigned cp);

/// Scans text for bracket depth, the number of values and duplicate object keys without building
/// anything, in one pass with no recursion, so hostile input cannot exhaust the stack or the
/// memory. Keys are compared after their escapes are decoded ("ti\u006de" repeats "time") and
/// reported as written. Values are counted as the parser counts them (each number, string,
/// literal, array and object). Malformed text is left for the parser to report.
JsonScanResult scanJson(std::string_view text, int maxDepth,
                        std::size_t maxValues = ~std::size_t{0});

}  // namespace jb::detail
