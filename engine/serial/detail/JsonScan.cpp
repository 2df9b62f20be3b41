#include "engine/serial/detail/JsonScan.h"

#include <set>
#include <vector>

namespace jb::detail {

namespace {

std::string at(int line, int column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

}  // namespace

JsonScanResult scanJson(std::string_view text, int maxDepth) {
    JsonScanResult result;
    struct Frame {
        bool object;
        std::set<std::string_view> keys;
    };
    std::vector<Frame> stack;
    int line = 1;
    int column = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto advance = [&](char c) {
        if (c == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    };
    while (i < n) {
        const char c = text[i];
        advance(c);
        if (c == '"') {
            const int keyLine = line;
            const int keyColumn = column;
            const std::size_t start = i + 1;
            std::size_t j = start;
            while (j < n && text[j] != '"') {
                if (text[j] == '\\' && j + 1 < n) {
                    advance(text[j]);
                    ++j;
                }
                advance(text[j]);
                ++j;
            }
            const std::string_view body = text.substr(start, j - start);
            if (j < n) advance(text[j]);  // closing quote
            i = j + 1;
            if (!stack.empty() && stack.back().object && result.duplicateKey.empty()) {
                std::size_t k = i;
                while (k < n &&
                       (text[k] == ' ' || text[k] == '\t' || text[k] == '\n' || text[k] == '\r'))
                    ++k;
                if (k < n && text[k] == ':' && !stack.back().keys.insert(body).second)
                    result.duplicateKey =
                        at(keyLine, keyColumn) + "duplicate key \"" + std::string(body) + "\"";
            }
            continue;
        }
        if (c == '{' || c == '[') {
            if (static_cast<int>(stack.size()) >= maxDepth) {
                result.depthError =
                    at(line, column) + "nested deeper than " + std::to_string(maxDepth) + " levels";
                return result;
            }
            stack.push_back({c == '{', {}});
        } else if ((c == '}' || c == ']') && !stack.empty()) {
            stack.pop_back();
        }
        ++i;
    }
    return result;
}

}  // namespace jb::detail
