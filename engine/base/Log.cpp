/*
 * Fans each log line out to stderr, an optional size-capped file and any registered sinks, using
 * one process-wide state guarded by a mutex. The level shortcuts and programmerError all go
 * through write, which does the stderr and file output under that mutex and calls the sinks after
 * releasing it. LogCapture is itself a sink: it registers on construction, collects lines under
 * its own mutex and unregisters on destruction.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace jb {
namespace {

struct Logger {
    std::mutex mutex;
    bool toStderr = true;
    LogLevel stderrLowest = LogLevel::Info;
    std::FILE* file = nullptr;
    std::string filePath;
    std::size_t maxBytes = 0;
    std::size_t fileBytes = 0;
    int nextSinkId = 1;
    std::map<int, LogSink> sinks;
};

Logger& logger() {
    static Logger instance;
    return instance;
}

// The caller must hold the mutex and have a file open. A failed rename is ignored; opening with
// "w" then empties the old file, so the cap still holds. If reopening fails, file stays null and
// write skips it.
void rotateLocked(Logger& l) {
    std::fclose(l.file);
    l.file = nullptr;
    std::error_code ec;
    std::filesystem::rename(l.filePath, l.filePath + ".1", ec);
    l.file = std::fopen(l.filePath.c_str(), "w");
    l.fileBytes = 0;
}

}  // namespace

namespace log {

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void programmerError(std::string_view text) {
    // Logged first, so the file and the sinks have the line before a debug build aborts.
    write(LogLevel::Error, text);
#ifndef NDEBUG
    std::fprintf(stderr, "programmer error: %.*s\n", static_cast<int>(text.size()), text.data());
    std::abort();
#endif
}

void write(LogLevel level, std::string_view text) {
    Logger& l = logger();
    std::map<int, LogSink> sinks;
    {
        std::lock_guard lock(l.mutex);
        const char* name = levelName(level);
        if (l.toStderr && level >= l.stderrLowest) {
            std::fprintf(stderr, "[%s] %.*s\n", name, static_cast<int>(text.size()), text.data());
        }
        if (l.file != nullptr) {
            int n = std::fprintf(l.file, "[%s] %.*s\n", name, static_cast<int>(text.size()),
                                 text.data());
            // Flushed per line because abort need not flush stdio buffers.
            std::fflush(l.file);
            if (n > 0) l.fileBytes += static_cast<std::size_t>(n);
            // Tested after writing, so a file may pass the cap by part of its last line. A cap of
            // 0 turns rotation off.
            if (l.maxBytes > 0 && l.fileBytes >= l.maxBytes) rotateLocked(l);
        }
        // Copied so the sinks run unlocked: a sink that adds or removes sinks would otherwise
        // deadlock on this non-recursive mutex.
        sinks = l.sinks;
    }
    LogLine line{level, std::string(text)};
    for (auto& [id, sink] : sinks) sink(line);
}

void info(std::string_view text) {
    write(LogLevel::Info, text);
}
void warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void error(std::string_view text) {
    write(LogLevel::Error, text);
}

void setStderrEnabled(bool enabled) {
    std::lock_guard lock(logger().mutex);
    logger().toStderr = enabled;
}

void setStderrLevel(LogLevel lowest) {
    std::lock_guard lock(logger().mutex);
    logger().stderrLowest = lowest;
}

bool openFile(const std::string& path, std::size_t maxBytes) {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    if (l.file != nullptr) std::fclose(l.file);
    l.file = std::fopen(path.c_str(), "a");
    l.filePath = path;
    l.maxBytes = maxBytes;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // Append mode keeps old content, so counting starts at the existing size; a file already at
    // the cap rotates at once.
    l.fileBytes = ec ? 0 : static_cast<std::size_t>(size);
    if (l.file != nullptr && l.maxBytes > 0 && l.fileBytes >= l.maxBytes) rotateLocked(l);
    return l.file != nullptr;
}

void closeFile() {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    if (l.file != nullptr) std::fclose(l.file);
    l.file = nullptr;
}

std::string filePath() {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    return l.file != nullptr ? l.filePath : std::string();
}

int addSink(LogSink sink) {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    // Ids start at 1 and rise, so the map calls sinks in the order they were added.
    int id = l.nextSinkId++;
    l.sinks.emplace(id, std::move(sink));
    return id;
}

void removeSink(int id) {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    l.sinks.erase(id);
}

}  // namespace log

LogCapture::LogCapture() {
    // The lambda holds this, so the capture must stay at one address until its destructor removes
    // the sink.
    sinkId_ = log::addSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() {
    log::removeSink(sinkId_);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const {
    // Takes no lock here, since count locks the same mutex.
    return count(text) > 0;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.level == level && l.text == text) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_)
        if (l.text == text) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace jb
