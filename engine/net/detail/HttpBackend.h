#pragma once
// Inside the HTTP client: what a transfer holds, and the backend that moves its bytes. Http.cpp
// keeps the client's contract (checks, the size cap, the status rule, delivery on the main
// thread at a poll); the build picks one backend: HttpCurl.cpp (libcurl's multi interface,
// loaded when the first transfer starts) or HttpFetch.cpp (the page's fetch in a browser).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/net/Http.h"
#include "engine/time/Routine.h"

namespace jb::detail {

// What a transfer collects. The size rule lives here so that real transfers and
// handleResponseBytes share it.
struct BodySink {
    std::size_t maxBytes = 0;
    std::string body;
    bool overflow = false;

    /// False (and the body dropped) once the cap would be passed.
    bool append(const char* data, std::size_t n) {
        if (!fits(n)) return false;
        body.append(data, n);
        return true;
    }
    /// Room for n more bytes at the end of the body, for a backend to copy a chunk into; null
    /// (and the body dropped) once the cap would be passed.
    char* reserve(std::size_t n) {
        if (!fits(n)) return nullptr;
        const std::size_t at = body.size();
        body.resize(at + n);
        return body.data() + at;
    }

private:
    bool fits(std::size_t n) {
        if (overflow) return false;
        if (n > maxBytes - body.size()) {
            overflow = true;
            body.clear();
            body.shrink_to_fit();
            return false;
        }
        return true;
    }
};

/// A backend's part of one running transfer (each backend defines it).
struct HttpIo;
struct HttpIoDeleter {
    void operator()(HttpIo* io) const;
};

struct HttpTransfer {
    class Http* client = nullptr;
    std::uint64_t id = 0;
    /// Set while the backend runs the transfer; null once it ended (or never started).
    std::unique_ptr<HttpIo, HttpIoDeleter> io;
    std::string url;
    std::string scheme;
    BodySink sink;
    bool done = false;
    HttpResult result;
    Completion completion;
    // Callback requests.
    Http::Callback callback;
    bool hasOwner = false;
    RefBase owner;
};

/// Moves the bytes of one client's transfers.
class HttpBackend {
public:
    static std::unique_ptr<HttpBackend> make();
    virtual ~HttpBackend() = default;
    /// Starts a transfer whose address passed the checks (t.scheme set). When it cannot start,
    /// t.result.error says why and t.io stays null.
    virtual void start(HttpTransfer& t, const HttpOptions& options) = 0;
    /// Ends a running transfer at once, unheard (t.io becomes null).
    virtual void stop(HttpTransfer& t) = 0;
    /// Moves whatever data is ready without waiting; each transfer that ended gets its result
    /// (through settle) and a null t.io, and is added to ended in the order it ended. A
    /// transfer may also end between polls (t.io null, its result set).
    virtual void poll(std::vector<HttpTransfer*>& ended) = 0;
};

// The client's rules, shared by the backends.
std::string shown(std::string_view s);
std::string capText(std::size_t maxBytes);
/// Seconds as whole milliseconds, at least 1 (time-outs).
long millis(float seconds);
/// Fills t.result from how the transfer ended: the body when it arrived whole (error empty),
/// else the error; the size cap and the status rule apply.
void settle(HttpTransfer& t, long status, std::string error);

}  // namespace jb::detail
