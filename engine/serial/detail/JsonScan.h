#pragma once
// Internal to engine/serial: a structural pass over JSON text that runs before the parser.

#include <string>
#include <string_view>

namespace jb::detail {

/// What the pre-parse scan found; empty strings when nothing.
struct JsonScanResult {
    /// "line L, column C: ..." when brackets nest deeper than the limit (the scan stops there).
    std::string depthError;
    /// "line L, column C: duplicate key ..." for the first key repeated inside one object.
    std::string duplicateKey;
};

/// Scans text for bracket depth and duplicate object keys without building anything, in one
/// pass with no recursion, so hostile input cannot exhaust the stack. Keys are compared as
/// written (escapes are not decoded). Malformed text is left for the parser to report.
JsonScanResult scanJson(std::string_view text, int maxDepth);

}  // namespace jb::detail
