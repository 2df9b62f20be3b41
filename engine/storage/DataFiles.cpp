/*
 * Reads, writes and deletes files by plain name inside one folder, using POSIX calls directly to
 * control link handling and flushing. The operations that log pass through one gate that checks
 * the name and the presence of a folder before a path is built. Failures are logged and returned,
 * with an empty folder string standing for "no storage". The engine holds a single instance, which
 * may own a temporary folder that it deletes at the end.
 */
#include "engine/storage/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace jb {

namespace {

// Makes a refused name fit for a log line: control and non-ASCII bytes become '?', and only the
// first 80 bytes are kept, so a 100-byte name shows 80 and "...".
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

// Owns one descriptor and closes it on every return path; a negative value, as from a failed open,
// is left alone. Copying is disabled because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller, who must close it. Clearing fd_ keeps the destructor
    // from closing it again.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

DataFiles::~DataFiles() {
    // Only installTemporary sets this flag, so a folder given to install is never deleted here.
    if (!temporary_) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

DataFiles& DataFiles::installTemporary(Engine& engine) {
    // An instance that already exists is returned as it is, even if it works on a persistent
    // folder.
    if (auto* f = engine.extension<DataFiles>()) return *f;
    std::error_code ec;
    std::string dir = (std::filesystem::temp_directory_path(ec) / "jawbreak-files-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so dir must be a writable string and
    // holds the real folder name afterwards.
    const bool made = !ec && ::mkdtemp(dir.data()) != nullptr;
    if (!made) {
        log::error("DataFiles: cannot make a temporary data folder: " + errnoText());
        // With an empty folder string, usable() refuses every later operation.
        dir.clear();
    }
    DataFiles& files = engine.emplaceExtension<DataFiles>(dir);
    files.temporary_ = made;
    return files;
}

DataFiles& DataFiles::install(Engine& engine, const std::string& dir) {
    if (auto* f = engine.extension<DataFiles>()) return *f;
    return engine.emplaceExtension<DataFiles>(dir);
}

// Touches neither disk nor log, so exists() can use it silently.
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

// The gate for the logging operations; what is the verb put into the message. The raw name is
// printed only in the second message, once checkName has limited its length and characters.
bool DataFiles::usable(std::string_view name, const char* what) const {
    const std::string problem = checkName(name);
    if (!problem.empty()) {
        log::error(std::string("DataFiles: cannot ") + what + " '" + shown(name) + "': " + problem);
        return false;
    }
    if (dir_.empty()) {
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

bool DataFiles::exists(std::string_view name) const {
    if (!checkName(name).empty() || dir_.empty()) return false;
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link counts as absent even when it points to
    // a regular file.
    return ::lstat((dir_ + "/" + std::string(name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> DataFiles::read(std::string_view name, std::size_t maxBytes) const {
    if (!usable(name, "read")) return std::nullopt;
    const std::string path = dir_ + "/" + std::string(name);
    // O_NOFOLLOW makes the open fail on a symbolic link. O_NONBLOCK keeps it from waiting for a
    // writer if the name is a FIFO, which the next check then refuses.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        log::error("DataFiles: cannot read " + path + ": " + errnoText());
        return std::nullopt;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the file read even if the
    // name is replaced in between.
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
        // The file may grow after its size was taken, so the limit is enforced again; out exceeds
        // maxBytes by at most one buffer before the read is abandoned.
        if (out.size() > maxBytes) {
            log::error("DataFiles: cannot read " + path + ": larger than " +
                       std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
    }
    return out;
}

bool DataFiles::write(std::string_view name, std::string_view bytes) const {
    if (!usable(name, "write")) return false;
    // Together with the process id, this gives each write its own temporary name.
    static std::atomic<unsigned> counter{0};
    const std::string path = dir_ + "/" + std::string(name);
    // A leading dot: no accepted name can be a temporary file.
    const std::string temp = dir_ + "/." + std::string(name) + ".tmp" + std::to_string(::getpid()) +
                             "-" + std::to_string(counter++);
    // O_EXCL refuses a temporary name that already exists instead of writing into it.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        log::error("DataFiles: cannot write " + path + ": " + errnoText());
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    // write may accept fewer bytes than asked, so the loop goes on from done. Empty content skips
    // it and yields an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The contents must reach the disk before the rename; otherwise a crash could leave the new
    // name on incomplete data.
    if (ok && ::fsync(fd.get()) != 0) ok = false;
    // Taken before close, which may overwrite the errno of a failed write or flush.
    const int saved = errno;
    // Closed by hand because the destructor would ignore the result, and a late write error can
    // show up here.
    if (::close(fd.release()) != 0) ok = false;
    // Both names are in the same folder, so the rename swaps the file in one step. On failure the
    // temporary file is removed and the old file stays.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = ok ? errnoText() : std::strerror(saved);
        ::unlink(temp.c_str());
        log::error("DataFiles: cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

bool DataFiles::remove(std::string_view name) const {
    if (!usable(name, "delete")) return false;
    const std::string path = dir_ + "/" + std::string(name);
    struct stat st {};
    // lstat and unlink both act on the entry itself, so deleting a symbolic link leaves its target
    // alone.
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

}  // namespace jb
