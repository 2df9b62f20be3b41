/*
 * Keeps named files in one flat folder, which is either given at install or made on first use and
 * deleted with the object. Operations on a name first pass it through checkName, which confines it
 * to that folder; most go through usable, which also makes sure the folder exists. Writes go to a
 * dot-named temporary that is then renamed over the target, and removeLeftoverTemporaries clears
 * those whose writer no longer runs. Failures are mostly logged and returned as values.
 */
#include "engine/storage/DataFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace jb {

namespace {

// Makes a refused name fit for a log line: bytes outside printable ASCII become '?', and text past
// 80 bytes is cut and marked with "...".
std::string shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 80)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u >= 0x7f) ? '?' : c;
    }
    if (s.size() > 80) out += "...";
    return out;
}

std::string errnoText() {
    return std::strerror(errno);
}

constexpr std::string_view kTempMark = ".tmp";

// The process id separates processes and n separates writes within one. Name "a.txt", pid 123 and
// n 0 give ".a.txt.tmp123-0".
std::string tempName(std::string_view name, long pid, unsigned n) {
    // A leading dot: no accepted name can be a temporary file.
    return "." + std::string(name) + std::string(kTempMark) + std::to_string(pid) + "-" +
           std::to_string(n);
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name and writer of a temporary file (see tempName), or an empty name when it is not one.
std::pair<std::string, long> parseTempName(std::string_view file) {
    if (file.empty() || file.front() != '.') return {};
    // Searching from the end keeps names that contain the mark intact: ".a.tmp.tmp12-0" gives
    // "a.tmp" and 12. A mark before index 2 would leave no name after the dot.
    const std::size_t mark = file.rfind(kTempMark);
    if (mark == std::string_view::npos || mark < 2) return {};
    const std::string_view tail = file.substr(mark + kTempMark.size());
    const std::size_t dash = tail.find('-');
    // At most 9 digits are accepted for the process id, so std::stol below cannot overflow even
    // where long has 32 bits.
    if (dash == std::string_view::npos || !allDigits(tail.substr(0, dash)) ||
        !allDigits(tail.substr(dash + 1)) || dash > 9)
        return {};
    return {std::string(file.substr(1, mark - 1)), std::stol(std::string(tail.substr(0, dash)))};
}

bool processRuns(long pid) {
#if JB_PLATFORM_WEB
    (void)pid;
    return false;  // one process per page: a file left by an earlier page is always stale
#else
    if (pid <= 0) return false;
    if (pid == static_cast<long>(::getpid())) return false;  // writes end before they return
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means it exists
    // but belongs to another user, so its file must be kept.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// Owns one descriptor and closes it on every return path. Copying is disabled because two owners
// would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller, who must close it; the destructor then does nothing.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

// Deletes only a folder that this object made itself. While toMake_ is set nothing has been
// created, and an empty dir_ means creation failed. The error code overload keeps a failed
// deletion from throwing out of the destructor.
DataFiles::~DataFiles() {
    if (!temporary_ || toMake_ || dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// Creates nothing on disk yet; folder() does that on first need. A DataFiles already installed is
// returned unchanged, whether temporary or not.
DataFiles& DataFiles::installTemporary(Engine& engine) {
    if (auto* f = engine.extension<DataFiles>()) return *f;
    DataFiles& files = engine.emplaceExtension<DataFiles>(std::string());
    files.temporary_ = true;
    files.toMake_ = true;
    return files;
}

const std::string& DataFiles::folder() const {
    if (!toMake_) return dir_;
    // Cleared before the attempt, so a failure is not retried: dir_ stays empty and later calls
    // report that there is no data directory.
    toMake_ = false;
    std::error_code ec;
    std::string dir = (std::filesystem::temp_directory_path(ec) / "jawbreak-files-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so it needs the string's own
    // writable buffer.
    if (!ec && ::mkdtemp(dir.data()) != nullptr) {
        dir_ = std::move(dir);
    } else {
        log::error("DataFiles: cannot make a temporary data folder: " + errnoText());
    }
    return dir_;
}

// The first installation wins: when a DataFiles exists already, dir is ignored.
DataFiles& DataFiles::install(Engine& engine, const std::string& dir) {
    if (auto* f = engine.extension<DataFiles>()) return *f;
    return engine.emplaceExtension<DataFiles>(dir);
}

// Returns the reason for refusal, or an empty string for an acceptable name. With no '/' and no
// leading '.', a name cannot be "..", leave the folder or match a temporary file.
std::string DataFiles::checkName(std::string_view name) {
    if (name.empty()) return "empty file name";
    if (name.size() > kMaxNameBytes)
        return "file name longer than " + std::to_string(kMaxNameBytes) + " characters";
    if (name.front() == '.') return "file name starts with '.'";
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return "file name has characters other than letters, digits, '_', '-' and '.'";
    return {};
}

// Gate for the operations that need a folder; what is the verb for the log message. The name is
// checked first, so a bad one does not cause a temporary folder to be made. After true, dir_ is
// set, and callers build paths from it directly.
bool DataFiles::usable(std::string_view name, const char* what) const {
    const std::string problem = checkName(name);
    if (!problem.empty()) {
        log::error(std::string("DataFiles: cannot ") + what + " '" + shown(name) + "': " + problem);
        return false;
    }
    if (folder().empty()) {
        log::error(std::string("DataFiles: cannot ") + what + " " + std::string(name) +
                   ": this run has no data directory");
        return false;
    }
    return true;
}

std::string DataFiles::pathOf(std::string_view name) const {
    if (!usable(name, "name")) return {};
    return dir_ + "/" + std::string(name);
}

// Asks quietly and without side effects: it looks at dir_ instead of calling folder(), so a
// temporary folder not yet made simply means false. Symbolic links count as absent because lstat
// does not follow them.
bool DataFiles::exists(std::string_view name) const {
    if (!checkName(name).empty() || dir_.empty()) return false;
    struct stat st {};
    return ::lstat((dir_ + "/" + std::string(name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> DataFiles::read(std::string_view name, std::size_t maxBytes) const {
    if (!usable(name, "read")) return std::nullopt;
    const std::string path = dir_ + "/" + std::string(name);
    // O_NOFOLLOW refuses a symbolic link as the file itself, and O_NONBLOCK keeps the open from
    // waiting on a pipe that has no writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        log::error("DataFiles: cannot read " + path + ": " + errnoText());
        return std::nullopt;
    }
    struct stat st {};
    // Checks the opened descriptor rather than the path, so the file tested is the one read even
    // if the path is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        log::error("DataFiles: cannot read " + path + ": not a regular file");
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        log::error("DataFiles: cannot read " + path + ": larger than " + std::to_string(maxBytes) +
                   " bytes");
        return std::nullopt;
    }
    std::string out;
    char buf[1 << 14];
    while (true) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            log::error("DataFiles: cannot read " + path + ": " + errnoText());
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // The limit is checked again because the file may grow after fstat. At most one buffer
        // beyond maxBytes is held before giving up.
        if (out.size() > maxBytes) {
            log::error("DataFiles: cannot read " + path + ": larger than " +
                       std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
    }
    return out;
}

// Replaces the file as a whole: rename swaps the complete temporary into place, so a reader sees
// the old content or the new, not a partial mix. On failure the temporary is unlinked and the old
// file stays.
bool DataFiles::write(std::string_view name, std::string_view bytes) const {
    if (!usable(name, "write")) return false;
    static std::atomic<unsigned> counter{0};
    const std::string path = dir_ + "/" + std::string(name);
    const std::string temp = dir_ + "/" + tempName(name, static_cast<long>(::getpid()), counter++);
    // O_EXCL makes the open fail if the temporary name is already taken, instead of writing into
    // another file.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        log::error("DataFiles: cannot write " + path + ": " + errnoText());
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop continues from done. Zero progress
        // counts as failure, which prevents endless looping.
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Flushes the data before the rename, so that a crash is less likely to leave the new name on
    // incomplete content.
    if (ok && ::fsync(fd.get()) != 0) ok = false;
    // Kept because close and unlink may overwrite errno before the message is built.
    const int saved = errno;
    if (::close(fd.release()) != 0) ok = false;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = ok ? errnoText() : std::strerror(saved);
        ::unlink(temp.c_str());
        log::error("DataFiles: cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

// Succeeds when the file is already gone, so callers need not test first. A symbolic link is
// itself removed, not what it points to.
bool DataFiles::remove(std::string_view name) const {
    if (!usable(name, "delete")) return false;
    const std::string path = dir_ + "/" + std::string(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        log::error("DataFiles: cannot delete " + path + ": " + errnoText());
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        log::error("DataFiles: cannot delete " + path + ": it is a folder");
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        log::error("DataFiles: cannot delete " + path + ": " + errnoText());
        return false;
    }
    return true;
}

// An existing target file is replaced, while a folder there is refused. A target that is missing
// makes lstat fail, which is the ordinary case and not an error.
bool DataFiles::rename(std::string_view from, std::string_view to) const {
    if (!usable(from, "rename") || !usable(to, "rename")) return false;
    const std::string source = dir_ + "/" + std::string(from);
    const std::string target = dir_ + "/" + std::string(to);
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        log::error("DataFiles: cannot rename " + source + ": not a regular file");
        return false;
    }
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        log::error("DataFiles: cannot rename " + source + " over " + target + ": it is a folder");
        return false;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) {
        log::error("DataFiles: cannot rename " + source + " to " + target + ": " + errnoText());
        return false;
    }
    return true;
}

// Gives the regular files with acceptable names, so temporaries and subfolders are left out.
// Sorting makes the result independent of the order in which readdir returns entries.
std::vector<std::string> DataFiles::list() const {
    std::vector<std::string> out;
    if (dir_.empty()) return out;
    DIR* d = ::opendir(dir_.c_str());
    if (d == nullptr) {
        log::error("DataFiles: cannot list " + dir_ + ": " + errnoText());
        return out;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (checkName(name).empty() && exists(name)) out.push_back(name);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// Deletes temporaries whose target name starts with prefix and returns how many went; an empty
// prefix matches every name. Prefix "save" picks ".save1.tmp123-0" if process 123 no longer runs.
int DataFiles::removeLeftoverTemporaries(std::string_view prefix) const {
    if (dir_.empty()) return 0;
    DIR* d = ::opendir(dir_.c_str());
    if (d == nullptr) return 0;
    // Collected first and deleted after closedir, so the folder does not change while it is being
    // read.
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::string file = e->d_name;
        const auto [name, pid] = parseTempName(file);
        if (name.empty() || !checkName(name).empty() || name.rfind(prefix, 0) != 0) continue;
        if (!processRuns(pid)) stale.push_back(file);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& file : stale) {
        const std::string path = dir_ + "/" + file;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
        else
            log::error("DataFiles: cannot delete " + path + ": " + errnoText());
    }
    return removed;
}

}  // namespace jb
