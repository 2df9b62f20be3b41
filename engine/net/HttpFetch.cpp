// The browser's HTTP backend (the web build): http(s) through the page's fetch, file addresses
// read from the packed files, under the contract of Http.h.

#include <emscripten/emscripten.h>

#include <cctype>
#include <fstream>
#include <map>
#include <string>

#include "engine/net/detail/HttpBackend.h"

// The page's side of a fetch (see "The page's fetch" below), kept out of the formatter, which
// would reflow the script.
// clang-format off
EM_JS(int, jb_fetch_available, (), {
    return typeof fetch == 'function' && typeof AbortController == 'function' ? 1 : 0;
});

EM_JS(void, jb_fetch_start, (int handle, const char* urlText, int follow, double connectMs,
                             double totalMs, double maxBytes), {
    var url = UTF8ToString(urlText);
    var all = Module.jbFetches || (Module.jbFetches = new Map());
    var ctl = new AbortController();
    var f = { ctl: ctl, why: 0, status: 0, timers: [] };
    all.set(handle, f);
    function running() { return all.get(handle) == f; }
    function stop(why) {
        if (!f.why) f.why = why;
        ctl.abort();
    }
    function end(status, how) {
        if (!running()) return;
        all.delete(handle);
        f.timers.forEach(clearTimeout);
        ctl.abort();
        _jb_http_end(handle, status, how);
    }
    var connect = setTimeout(function() { stop(2); }, connectMs);
    f.timers.push(connect, setTimeout(function() { stop(3); }, totalMs));
    fetch(url, { signal: ctl.signal, redirect: follow ? 'follow' : 'manual', credentials: 'omit',
                 cache: 'no-store' }).then(function(r) {
        clearTimeout(connect);
        if (!running()) return;
        f.status = r.status;
        if (r.type == 'opaqueredirect') return end(0, 6);
        if (new URL(r.url || url).protocol != new URL(url).protocol) return end(r.status, 5);
        if (r.status < 200 || r.status > 299) return end(r.status, 0);
        var announced = r.headers.get('Content-Length');
        if (announced != null && Number(announced) > maxBytes) return end(r.status, 4);
        if (!r.body) return end(r.status, 0);
        var reader = r.body.getReader();
        function pump() {
            return reader.read().then(function(chunk) {
                if (!running()) return;
                if (chunk.done) return end(r.status, 0);
                var n = chunk.value.length;
                if (n > 0) {
                    var at = _jb_http_chunk(handle, n);
                    if (!at) return end(r.status, 4);
                    HEAPU8.set(chunk.value, at);
                }
                return pump();
            });
        }
        return pump();
    }).catch(function() { end(f.status, f.why || 1); });
});

EM_JS(void, jb_fetch_abort, (int handle), {
    var all = Module.jbFetches;
    var f = all && all.get(handle);
    if (!f) return;
    all.delete(handle);
    f.timers.forEach(clearTimeout);
    f.ctl.abort();
});
// clang-format on

namespace jb::detail {

struct HttpIo {
    // The page's fetch while it runs (see jb_fetch_start).
    int fetch = 0;
    long connectMs = 0;  // the time-outs it was started with, for the error text
    long totalMs = 0;
};

void HttpIoDeleter::operator()(HttpIo* io) const {
    delete io;
}

namespace {

// --- The page's fetch ----------------------------------------------------------------------------
//
// One fetch per transfer, told apart by a handle (never 0). The page keeps, per running fetch, only
// its AbortController and timers (Module.jbFetches), and drops them when it ends: each chunk of the
// body is copied at once into the transfer's body (jb_http_chunk, which applies the size cap), and
// the end is reported with jb_http_end. Both are called from the browser's event loop, between
// frames; the next poll delivers the result.
//
// - Redirects: with maxRedirects 0 none is followed (redirect 'manual': a redirect answer is an
//   error). Otherwise the browser follows them itself, up to its own limit (20; it does not tell
//   how many it followed), and the address it ended at must have the scheme the request started
//   with. The browser follows only http and https.
// - Time-outs: fetch has no separate connect phase, so the connect time-out runs until the
//   answer's headers arrive; the total time-out runs until the body's end.
// - Size: an announced Content-Length over the cap stops the fetch before any byte is kept;
//   otherwise the chunk that would pass the cap stops it and what was received is dropped.
// - An answer outside 200..299 stops the fetch once its headers are in (its body is never kept).
// - No cookies or other credentials are sent and the browser's cache is not used, as natively.
// An address on another site is only readable when its server allows this page's origin (CORS);
// otherwise the browser reports a network error.

// How a fetch ended; the page's side uses the same numbers.
enum FetchEnd : int {
    kFetchAnswered = 0,
    kFetchNetworkError = 1,
    kFetchConnectTimeout = 2,
    kFetchTimeout = 3,
    kFetchTooLarge = 4,
    kFetchRedirectScheme = 5,
    kFetchRedirectRefused = 6,
};

// Running fetches by handle; a transfer leaves when its fetch ends or is aborted.
std::map<int, HttpTransfer*>& fetches() {
    static std::map<int, HttpTransfer*> m;
    return m;
}
int nextFetch = 1;

// Starts the page's fetch for an http(s) transfer, or settles it with an error.
void startFetch(HttpTransfer& t, const HttpOptions& options) {
    if (jb_fetch_available() == 0) {
        t.result.error = "HTTP is not available in this build";
        return;
    }
    auto io = std::unique_ptr<HttpIo, HttpIoDeleter>(new HttpIo);
    io->fetch = nextFetch++;
    if (nextFetch <= 0) nextFetch = 1;
    fetches()[io->fetch] = &t;
    io->connectMs = millis(options.connectTimeout);
    io->totalMs = millis(options.totalTimeout);
    jb_fetch_start(io->fetch, t.url.c_str(), options.maxRedirects > 0 ? 1 : 0,
                   static_cast<double>(io->connectMs), static_cast<double>(io->totalMs),
                   static_cast<double>(options.maxBytes));
    t.io = std::move(io);
}

// The outcome of an ended fetch; the next poll reports it.
void settleFetch(HttpTransfer& t, long status, int how) {
    fetches().erase(t.io->fetch);
    const long connectMs = t.io->connectMs;
    const long totalMs = t.io->totalMs;
    t.io.reset();
    std::string error;
    if (how == kFetchTooLarge) {
        error = capText(t.sink.maxBytes);
    } else if (how == kFetchConnectTimeout) {
        error = "no answer within " + std::to_string(connectMs) + " ms";
    } else if (how == kFetchTimeout) {
        error = "timed out after " + std::to_string(totalMs) + " ms";
    } else if (how == kFetchRedirectScheme) {
        error = "redirected away from " + t.scheme + ": refused";
    } else if (how == kFetchRedirectRefused) {
        error = "redirected, and this request follows no redirects";
    } else if (how != kFetchAnswered) {
        error =
            "network error, or the browser refused the address (a server on another site "
            "must allow this page's origin)";
    }
    settle(t, status, std::move(error));
}

// A file address's path ("file:///a%20b" or "file://localhost/a%20b" -> "/a b"); empty when it
// names another host or holds a bad escape.
std::string filePath(std::string_view url) {
    std::string_view rest = url.substr(7);  // after "file://"
    if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return {};
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            out += rest[i];
            continue;
        }
        if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
            return {};
        out += static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    if (out.find('\0') != std::string::npos) return {};
    return out;
}

// Reads a packed file through the same size cap as a download.
void readPackedFile(HttpTransfer& t) {
    const std::string path = filePath(t.url);
    if (path.empty()) {
        t.result.error = "refused " + shown(t.url) + ": not a local file address";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        t.result.error = "cannot open " + shown(path);
        return;
    }
    char buf[16384];
    while (in) {
        in.read(buf, sizeof buf);
        const auto n = static_cast<std::size_t>(in.gcount());
        if (n > 0 && !t.sink.append(buf, n)) break;
    }
    if (t.sink.overflow) {
        t.result.error = capText(t.sink.maxBytes);
        return;
    }
    if (in.bad()) {
        t.sink.body.clear();
        t.result.error = "cannot read " + shown(path);
        return;
    }
    t.result.ok = true;
    t.result.body = std::move(t.sink.body);
}

class FetchBackend : public HttpBackend {
public:
    // A file is read now, a fetch ends later; either is reported at a poll like every other
    // outcome.
    void start(HttpTransfer& t, const HttpOptions& options) override {
        if (t.scheme == "file")
            readPackedFile(t);
        else
            startFetch(t, options);
    }
    void stop(HttpTransfer& t) override {
        if (t.io) {
            jb_fetch_abort(t.io->fetch);
            fetches().erase(t.io->fetch);
        }
        t.io.reset();
    }
    // Fetches end between polls, from the browser's event loop (jb_http_end).
    void poll(std::vector<HttpTransfer*>& /*ended*/) override {}
};

}  // namespace

std::unique_ptr<HttpBackend> HttpBackend::make() {
    return std::make_unique<FetchBackend>();
}

}  // namespace jb::detail

// Called by the page's fetch (see jb_fetch_start): where to copy the next n bytes of a running
// fetch's body, or null to stop it (the body would pass its cap, or the fetch is not running).
extern "C" EMSCRIPTEN_KEEPALIVE char* jb_http_chunk(int handle, int n) {
    auto& all = jb::detail::fetches();
    auto it = all.find(handle);
    if (it == all.end() || n < 0) return nullptr;
    return it->second->sink.reserve(static_cast<std::size_t>(n));
}

// Called by the page when a running fetch ended: the last HTTP status (0 without an answer) and
// how it ended (FetchEnd).
extern "C" EMSCRIPTEN_KEEPALIVE void jb_http_end(int handle, int status, int how) {
    auto& all = jb::detail::fetches();
    auto it = all.find(handle);
    if (it == all.end()) return;
    jb::detail::settleFetch(*it->second, status, how);
}
