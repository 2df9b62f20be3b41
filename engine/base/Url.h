#pragma once
// Addresses handed to the outside world (HTTP requests, pages opened by the device): the one
// check every address passes, and the one percent-encoder that builds them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jb {

/// What an address may be.
struct UrlRules {
    /// Longest address, in bytes.
    std::size_t maxBytes = 2048;
    /// Schemes accepted (lower case).
    std::vector<std::string> schemes;
    /// The scheme must be followed by "://" (an address with an authority part).
    bool needSlashes = false;
};

/// The scheme of an address, lower-cased ("HTTPS://x" -> "https"): a letter, then letters,
/// digits, '+', '-' or '.', before the first ':'. Empty when there is none.
std::string urlScheme(std::string_view url);

/// Empty when url keeps the rules (printable ASCII without spaces, at most maxBytes, a scheme
/// from the list, "://" after it when asked), else the reason, e.g. "scheme 'ftp' is not
/// allowed (allowed: http, https)".
std::string checkUrl(std::string_view url, const UrlRules& rules);

/// Percent-encodes every byte outside A-Z a-z 0-9 and "-._~" and the bytes of alsoKept, with
/// upper-case hex digits ("a b/c" -> "a%20b%2Fc"; with alsoKept "/", "a%20b/c").
std::string percentEncode(std::string_view text, std::string_view alsoKept = {});

}  // namespace jb
