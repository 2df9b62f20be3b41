#pragma once
// Platform log: one process-wide logger with three levels.
//
// Lines go to stderr and, once a data directory is known, to a size-capped log file in it.
// Tests install a capture (LogCapture) and assert on the exact lines the game writes.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace jb {

enum class LogLevel { Info, Warning, Error };

/// One line as it was written: the level and the text without a trailing newline.
struct LogLine {
    LogLevel level;
    std::string text;
};

/// Receives every line written to the log; returns nothing, must not log itself.
using LogSink = std::function<void(const LogLine&)>;

namespace log {

/// Writes an informational line.
void info(std::string_view text);
/// Writes a warning line.
void warning(std::string_view text);
/// Writes an error line.
void error(std::string_view text);
/// Writes a line at the given level.
void write(LogLevel level, std::string_view text);
/// A broken contract in engine or game code (never bad input): writes an error line, then
/// stops the program in debug builds (NDEBUG not defined) so the fault is found where it is.
void programmerError(std::string_view text);

/// Enables or disables the copy to stderr (on by default). Tests and benchmarks turn it off.
void setStderrEnabled(bool enabled);
/// Lowest level copied to stderr while the copy is enabled (default Info: every line). The log
/// file and the sinks always get every line.
void setStderrLevel(LogLevel lowest);
/// Opens (appending) the log file at path; when it grows past maxBytes it is renamed to
/// path + ".1" (replacing an older one) and a new file is started. Returns false when the file
/// cannot be opened; the log then keeps writing to stderr only.
bool openFile(const std::string& path, std::size_t maxBytes = 1 << 20);
/// Closes the log file, if one is open.
void closeFile();
/// Path of the open log file; empty when lines are not written to a file.
std::string filePath();

/// Adds a sink; returns an id for removeSink.
int addSink(LogSink sink);
/// Removes a sink added with addSink.
void removeSink(int id);

/// Short name of a level: "info", "warning", "error".
const char* levelName(LogLevel level);

}  // namespace log

/// Captures every line written while it lives. Used by tests and by the headless runner's
/// log assertions.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// All lines captured so far, in order.
    std::vector<LogLine> lines() const;
    /// True when some captured line has exactly this text (at any level).
    bool contains(std::string_view text) const;
    /// True when some captured line at this level has exactly this text.
    bool contains(LogLevel level, std::string_view text) const;
    /// Number of captured lines with exactly this text.
    int count(std::string_view text) const;
    /// Forgets what was captured.
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    int sinkId_ = 0;
};

}  // namespace jb
