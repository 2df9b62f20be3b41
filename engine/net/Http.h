#pragma once
// HTTP GET for the game: libcurl's multi interface, driven from the frame loop. An engine system
// (Http::install); main thread only.
//
// No thread is started and nothing blocks: every frame, before the start pass, the client lets
// libcurl move whatever data is ready (curl_multi_perform, which never waits) and finishes the
// transfers that ended. Results are delivered on the main thread: a routine waiting on an
// HttpRequest resumes in that frame's routine phase, a callback runs during the poll. Nothing
// completes in the frame it was asked for, even a refused address.
//
// Limits, per request (HttpOptions):
// - schemes: http, https and file only, narrowed further by the request's own list;
// - redirects: at most maxRedirects, each to the scheme the request started with;
// - time: a connect time-out and a total time-out, both measured by libcurl in real time;
// - size: the body is capped in the write callback, so a body of unknown length (chunked, or a
//   file that keeps growing) never grows past maxBytes: the chunk that would pass the cap stops
//   the transfer and what was received is dropped (an announced length over the cap stops it
//   before any byte is kept);
// - status: an HTTP status outside 200..299 is an error ("HTTP status 500").
// Compressed transfer encodings are not asked for, so the cap counts the bytes received.
// Loopback addresses never go through a proxy.
//
// In a browser (the web build) the page's fetch does http(s) and file addresses are read from
// the packed files, under the same contract; where fetch differs (redirects followed by the
// browser, no connect phase of its own) HttpFetch.cpp says how each limit is kept. Natively
// libcurl is loaded when the first transfer starts (HttpCurl.cpp); when it cannot be, every
// request fails with "HTTP is not available: ...".
//
// Addresses pass the one check of engine/base/Url.h (at most kMaxUrlBytes, printable ASCII, an
// allowed scheme followed by "://").
//
// Cancelling: an HttpRequest ends its transfer when it is destroyed or cancel() is called (so a
// routine stopped at a scene load takes its request with it); a callback request ends when its
// owner is freed (its scene unloaded) or with cancel(id).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/time/Routine.h"

namespace jb {

class Engine;
class Settings;

struct HttpOptions {
    /// Seconds to set up the connection (name look-up, TCP, TLS).
    float connectTimeout = 10;
    /// Seconds for the whole transfer, redirects included.
    float totalTimeout = 30;
    /// Largest body kept, in bytes.
    std::size_t maxBytes = std::size_t{1} << 20;
    /// Redirects followed (0: none).
    int maxRedirects = 3;
    /// Schemes this request may use (lower case); only http, https and file ever are.
    std::vector<std::string> schemes{"http", "https", "file"};
};

struct HttpResult {
    bool ok = false;
    /// The last HTTP status (0 for file addresses and transfers that never got one).
    long status = 0;
    /// The body: text or bytes, exactly as received (empty unless ok).
    std::string body;
    /// Why it failed; empty when ok.
    std::string error;
};

namespace detail {
struct HttpTransfer;
}

/// A running or finished GET. Move-only; destroying it cancels a transfer still running.
class HttpRequest {
public:
    HttpRequest() = default;
    explicit HttpRequest(std::shared_ptr<detail::HttpTransfer> t) : t_(std::move(t)) {}
    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    bool valid() const { return t_ != nullptr; }
    /// True once it finished (or was cancelled, or never was started).
    bool done() const;
    /// The outcome; ok() false with error "cancelled" after cancel().
    const HttpResult& result() const;
    bool ok() const { return result().ok; }
    const std::string& text() const { return result().body; }
    const std::string& error() const { return result().error; }
    /// Ends the transfer now; its result becomes an error "cancelled".
    void cancel();

    /// Waits (in a routine) until the request is done.
    Completion::Awaiter operator co_await() const;

private:
    std::shared_ptr<detail::HttpTransfer> t_;
};

class Http {
public:
    /// Settings read by install, each optional: net.connect_timeout and net.timeout (seconds,
    /// > 0), net.max_bytes (bytes, > 0): the defaults of HttpOptions.
    static constexpr const char* kKeyConnectTimeout = "net.connect_timeout";
    static constexpr const char* kKeyTimeout = "net.timeout";
    static constexpr const char* kKeyMaxBytes = "net.max_bytes";
    static constexpr std::size_t kMaxUrlBytes = 4096;

    explicit Http(Engine& engine);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    /// Adds the client to the engine unless it is there, applies settings and returns it.
    static Http& install(Engine& engine, const Settings& settings);
    static Http& install(Engine& engine);

    /// Defaults for requests that pass no options.
    HttpOptions& defaults() { return defaults_; }

    /// Starts a GET; wait on the returned request.
    HttpRequest get(std::string_view url) { return get(url, defaults_); }
    HttpRequest get(std::string_view url, const HttpOptions& options);
    using Callback = std::function<void(const HttpResult&)>;
    /// Starts a GET whose result goes to done (unless cancelled); owner, when set, cancels it
    /// when freed. Returns an id for cancel().
    std::uint64_t get(std::string_view url, RefBase owner, Callback done,
                      const HttpOptions& options);
    /// Cancels a callback request (its callback is not called); false when it is not running.
    bool cancel(std::uint64_t id);

    /// Moves data and finishes ended transfers (the frame loop calls this each frame).
    void poll();
    /// Transfers not yet finished.
    std::size_t activeCount() const;

    /// Empty when the address may be requested with these options, else the reason.
    static std::string checkUrl(std::string_view url, const HttpOptions& options);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    HttpOptions defaults_;
    friend class HttpRequest;
};

/// The response handling of a transfer without a transfer: feeds body through the same size
/// cap (in chunks of chunkBytes, as libcurl would) and status rule, for a given address and
/// status. For fuzzing and tests.
HttpResult handleResponseBytes(std::string_view url, long status, std::string_view body,
                               const HttpOptions& options, std::size_t chunkBytes = 16384);

}  // namespace jb
