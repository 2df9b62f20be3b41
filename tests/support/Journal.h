#pragma once
// The one recording journal of the test suite: probes and recorders append a line per callback
// they receive ("label:what ..."), and a test compares what arrived since its last look.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace jb::test {

using Lines = std::vector<std::string>;

struct Journal {
    Lines lines;
    /// Where the last take() stopped.
    std::size_t mark = 0;

    void add(std::string line) { lines.push_back(std::move(line)); }
    /// Lines since the mark, then moves the mark to the end.
    Lines take() {
        Lines out(lines.begin() + static_cast<long>(mark), lines.end());
        mark = lines.size();
        return out;
    }
};

}  // namespace jb::test
