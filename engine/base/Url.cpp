/*
 * Checks addresses and escapes text that goes into them. checkUrl runs its tests in order and
 * returns the first failure as text, taking the lower-cased scheme from urlScheme; percentEncode
 * works alone, on pieces of an address rather than a whole one.
 */
#include "engine/base/Url.h"

#include <algorithm>
#include <cctype>

namespace jb {

std::string urlScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    std::string out(url.substr(0, colon));
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        // A colon further on, as in "a/b:c", gives the candidate "a/b", which its '/' rules out
        // here.
        if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return {};
        ch = static_cast<char>(std::tolower(c));
    }
    return out;
}

std::string checkUrl(std::string_view url, const UrlRules& rules) {
    if (url.empty()) return "empty address";
    if (url.size() > rules.maxBytes)
        return "address longer than " + std::to_string(rules.maxBytes) + " bytes";
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // Runs before any message quotes the scheme, so control bytes never reach the error text.
        if (c <= 0x20 || c >= 0x7f) return "address has spaces, control or non-ASCII characters";
    }
    const std::string scheme = urlScheme(url);
    if (scheme.empty()) return "address has no scheme";
    // The match is exact and the scheme is lower-cased, so a listed "HTTP" would never match.
    if (std::find(rules.schemes.begin(), rules.schemes.end(), scheme) == rules.schemes.end()) {
        std::string allowed;
        for (const std::string& s : rules.schemes) allowed += (allowed.empty() ? "" : ", ") + s;
        return "scheme '" + scheme +
               "' is not allowed (allowed: " + (allowed.empty() ? std::string("none") : allowed) +
               ")";
    }
    // Lower-casing keeps the length, so scheme.size() is also the colon's position in url.
    if (rules.needSlashes && url.substr(scheme.size(), 3) != "://")
        return "address is not of the form scheme://...";
    return {};
}

std::string percentEncode(std::string_view text, std::string_view alsoKept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // '%' is not kept by default, so encoding twice turns "%20" into "%2520".
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
            alsoKept.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            // The unsigned byte keeps both indexes in 0..15: 0xC3 gives "%C3".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace jb
