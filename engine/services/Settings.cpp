/*
 * Holds the engine's text settings and guards what may enter them. Flags, files and code all end
 * in assign, which checks key and value before it touches the map, so a refused entry leaves the
 * stored ones as they were. Loading a file runs loadFile, parseText, setAssignment and assign in
 * turn, with the origin passed along so that a log message can name the file and line. Reads are
 * plain lookups that copy the value out.
 */
#include "engine/services/Settings.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/base/Log.h"

namespace jb {
namespace {

// The result is a view into the caller's text, so it lives no longer than that text. '\r' is
// dropped only at the back, which lets files with CRLF line ends parse like LF ones.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool keyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// Text from outside echoed into the log: control bytes shown as '?', cut to a readable length.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 80)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (s.size() > 80) out += "...";
    return out;
}

}  // namespace

std::string Settings::checkKey(std::string_view key) {
    if (key.empty()) return "empty key";
    if (key.size() > kMaxKeyBytes)
        return "key longer than " + std::to_string(kMaxKeyBytes) + " characters";
    for (char c : key)
        if (!keyChar(c))
            return "key '" + printable(key) + "' has characters outside [A-Za-z0-9_.-]";
    return {};
}

std::string Settings::checkValue(std::string_view value) {
    if (value.size() > kMaxValueBytes)
        return "value longer than " + std::to_string(kMaxValueBytes) + " bytes";
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned copy matters: where char is signed, UTF-8 bytes from 0x80 up would be
        // negative and count as control characters.
        if ((u < 0x20 && c != '\t') || u == 0x7f) return "value has control characters";
    }
    return {};
}

bool Settings::set(std::string_view key, std::string_view value) {
    return assign(key, value, "code");
}

bool Settings::assign(std::string_view key, std::string_view value, std::string_view origin) {
    std::string problem = checkKey(key);
    if (problem.empty()) problem = checkValue(value);
    // A full map still accepts a new value for a key it already holds; only a new key is refused.
    if (problem.empty() && values_.size() >= kMaxEntries && !has(key))
        problem = "more than " + std::to_string(kMaxEntries) + " settings";
    if (!problem.empty()) {
        log::error("Settings: " + std::string(origin) + ": refused '" + printable(key) +
                   "': " + problem);
        return false;
    }
    values_.insert_or_assign(std::string(key), std::string(value));
    return true;
}

bool Settings::setAssignment(std::string_view assignment, std::string_view origin) {
    // Only the first '=' splits, so "a = b=c" sets key "a" to "b=c".
    const std::size_t eq = assignment.find('=');
    if (eq == std::string_view::npos) {
        log::error("Settings: " + std::string(origin) + ": expected key=value, got '" +
                   printable(assignment) + "'");
        return false;
    }
    return assign(trim(assignment.substr(0, eq)), trim(assignment.substr(eq + 1)), origin);
}

int Settings::parseText(std::string_view text, std::string_view origin) {
    int refused = 0;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        // A last line without a newline leaves nl at npos; text then becomes empty and the loop
        // ends.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = std::string(origin) + ":" + std::to_string(lineNo);
        if (!setAssignment(line, where)) ++refused;
    }
    return refused;
}

bool Settings::loadFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        log::error("Settings: cannot read '" + path + "': " + ec.message());
        return false;
    }
    // The size is checked before the buffer is allocated, so an oversized file is never read into
    // memory.
    if (size > kMaxFileBytes) {
        log::error("Settings: '" + path + "' is " + std::to_string(size) +
                   " bytes, more than the limit of " + std::to_string(kMaxFileBytes));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (!in || static_cast<std::size_t>(in.gcount()) != text.size()) {
        log::error("Settings: cannot read '" + path + "'");
        return false;
    }
    // The count of refused lines is dropped on purpose: the result tells only whether the file
    // could be read, and each bad line has been logged.
    parseText(text, path);
    return true;
}

std::optional<std::string> Settings::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Settings::getString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string(def) : it->second;
}

}  // namespace jb
