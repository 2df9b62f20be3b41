#include "engine/net/Http.h"

#if JB_PLATFORM_WEB
// No libcurl in a browser: http(s) goes through the page's fetch, file addresses are read from
// the packed files.
#include <emscripten/emscripten.h>

#include <fstream>
#else
#include <curl/curl.h>

#include <mutex>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <limits>
#include <map>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/services/Settings.h"

#if JB_PLATFORM_WEB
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
#endif

namespace jb {

namespace detail {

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
#if JB_PLATFORM_WEB
    /// Room for n more bytes at the end of the body, for the browser to copy a chunk into;
    /// null (and the body dropped) once the cap would be passed.
    char* reserve(std::size_t n) {
        if (!fits(n)) return nullptr;
        const std::size_t at = body.size();
        body.resize(at + n);
        return body.data() + at;
    }
#endif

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

struct HttpTransfer {
    class Http* client = nullptr;
    std::uint64_t id = 0;
#if JB_PLATFORM_WEB
    // The page's fetch while it runs (see jb_fetch_start), else 0: settled, reported at the
    // next poll.
    int fetch = 0;
    long connectMs = 0;  // the time-outs it was started with, for the error text
    long totalMs = 0;
#else
    CURL* easy = nullptr;
    std::string protocols;  // for CURLOPT_PROTOCOLS_STR, kept alive while the handle is
    std::string redirectProtocols;
    char errorBuffer[CURL_ERROR_SIZE] = {};
#endif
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

}  // namespace detail

namespace {

using detail::HttpTransfer;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string schemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return {};
    }
    return lower(url.substr(0, colon));
}

bool builtInScheme(std::string_view s) {
    return s == "http" || s == "https" || s == "file";
}

std::string shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 160)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u >= 0x7f) ? '?' : c;
    }
    if (s.size() > 160) out += "...";
    return out;
}

std::string capText(std::size_t maxBytes) {
    return "response larger than " + std::to_string(maxBytes) + " bytes";
}

// The status rule: HTTP answers must be 2xx; file addresses have no status.
void applyStatus(std::string_view scheme, long status, HttpResult& r) {
    if ((scheme == "http" || scheme == "https") && (status < 200 || status > 299)) {
        r.ok = false;
        r.error = "HTTP status " + std::to_string(status);
    }
}

long millis(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 1;
    return static_cast<long>(std::min(seconds, 86400.0f) * 1000.0f);
}

#if !JB_PLATFORM_WEB
size_t writeBody(char* data, size_t size, size_t nmemb, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    const std::size_t n = size * nmemb;
    // Returning less than n makes libcurl stop the transfer with CURLE_WRITE_ERROR.
    return t->sink.append(data, n) ? n : 0;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
#else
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
    t.fetch = nextFetch++;
    if (nextFetch <= 0) nextFetch = 1;
    fetches()[t.fetch] = &t;
    t.connectMs = millis(options.connectTimeout);
    t.totalMs = millis(options.totalTimeout);
    jb_fetch_start(t.fetch, t.url.c_str(), options.maxRedirects > 0 ? 1 : 0,
                   static_cast<double>(t.connectMs), static_cast<double>(t.totalMs),
                   static_cast<double>(options.maxBytes));
}

// The outcome of an ended fetch, as complete() makes it from libcurl's.
void settleFetch(HttpTransfer& t, long status, int how) {
    fetches().erase(t.fetch);
    t.fetch = 0;
    HttpResult& r = t.result;
    r.status = status;
    if (t.sink.overflow || how == kFetchTooLarge) {
        r.error = capText(t.sink.maxBytes);
    } else if (how == kFetchConnectTimeout) {
        r.error = "no answer within " + std::to_string(t.connectMs) + " ms";
    } else if (how == kFetchTimeout) {
        r.error = "timed out after " + std::to_string(t.totalMs) + " ms";
    } else if (how == kFetchRedirectScheme) {
        r.error = "redirected away from " + t.scheme + ": refused";
    } else if (how == kFetchRedirectRefused) {
        r.error = "redirected, and this request follows no redirects";
    } else if (how != kFetchAnswered) {
        r.error =
            "network error, or the browser refused the address (a server on another site "
            "must allow this page's origin)";
    } else {
        r.ok = true;
        applyStatus(t.scheme, status, r);
    }
    if (r.ok) {
        r.body = std::move(t.sink.body);
    } else {
        t.sink.body.clear();
        t.sink.body.shrink_to_fit();
    }
}
#endif

}  // namespace

struct Http::Impl : System {
    Engine& engine;
#if !JB_PLATFORM_WEB
    CURLM* multi = nullptr;
#endif
    std::uint64_t nextId = 1;
    // Every transfer not yet finished, by id (started ones and refused ones waiting for the
    // next poll to report it).
    std::map<std::uint64_t, std::shared_ptr<HttpTransfer>> live;

    explicit Impl(Engine& e) : engine(e) {
#if !JB_PLATFORM_WEB
        globalInit();
        multi = curl_multi_init();
#endif
        engine.addSystem(this);
    }
    ~Impl() override {
        engine.removeSystem(this);
        for (auto& [id, t] : live) {
            detach(*t);
            t->client = nullptr;
        }
        live.clear();
#if !JB_PLATFORM_WEB
        if (multi) curl_multi_cleanup(multi);
#endif
    }

    void beginFrame() override {
        poll();
    }

    void detach([[maybe_unused]] HttpTransfer& t) {
#if JB_PLATFORM_WEB
        if (t.fetch != 0) {
            jb_fetch_abort(t.fetch);
            fetches().erase(t.fetch);
            t.fetch = 0;
        }
#else
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
#endif
    }

    // Marks a transfer finished and tells whoever waits. The transfer must be out of `live`
    // or about to leave it.
    void finish(const std::shared_ptr<HttpTransfer>& t) {
        detach(*t);
        t->done = true;
        t->client = nullptr;
        t->completion.complete();
        if (t->callback) {
            auto cb = std::move(t->callback);
            t->callback = nullptr;
            if (!t->hasOwner || !t->owner.isNull()) cb(t->result);
        }
    }

    void cancel(HttpTransfer& t) {
        auto it = live.find(t.id);
        if (it == live.end()) return;
        std::shared_ptr<HttpTransfer> keep = it->second;
        live.erase(it);
        detach(*keep);
        keep->done = true;
        keep->client = nullptr;
        keep->callback = nullptr;
        keep->result = HttpResult{};
        keep->result.error = "cancelled";
        keep->completion.complete();
    }

    // Hands a transfer to libcurl; a transfer it refuses becomes an error.
    void start([[maybe_unused]] HttpTransfer& t) {
#if !JB_PLATFORM_WEB
        if (t.easy != nullptr && curl_multi_add_handle(multi, t.easy) != CURLM_OK) {
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
            t.result.error = "cannot start a transfer";
        }
#endif
    }

    void poll();
#if !JB_PLATFORM_WEB
    void complete(const std::shared_ptr<HttpTransfer>& t, CURLcode code);
#endif
};

#if !JB_PLATFORM_WEB
void Http::Impl::complete(const std::shared_ptr<HttpTransfer>& t, CURLcode code) {
    HttpResult& r = t->result;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    if (t->sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        r.ok = false;
        r.error = capText(t->sink.maxBytes);
    } else if (code != CURLE_OK) {
        r.ok = false;
        r.error = t->errorBuffer[0] != '\0' ? std::string(t->errorBuffer)
                                            : std::string(curl_easy_strerror(code));
    } else {
        r.ok = true;
        applyStatus(t->scheme, status, r);
    }
    if (r.ok) {
        r.body = std::move(t->sink.body);
    } else {
        t->sink.body.clear();
    }
    finish(t);
}
#endif

void Http::Impl::poll() {
    // Callback requests whose owner is gone end unheard.
    for (auto it = live.begin(); it != live.end();) {
        HttpTransfer& t = *it->second;
        if (t.hasOwner && t.owner.isNull()) {
            auto keep = it->second;
            it = live.erase(it);
            detach(*keep);
            keep->callback = nullptr;
            keep->done = true;
            keep->client = nullptr;
            keep->result.error = "cancelled";
            keep->completion.complete();
        } else {
            ++it;
        }
    }
    // Refused before they started (and in a browser, fetches that ended): reported now, a frame
    // after they were asked for.
    for (auto it = live.begin(); it != live.end();) {
#if JB_PLATFORM_WEB
        if (it->second->fetch == 0) {
#else
        if (it->second->easy == nullptr) {
#endif
            auto keep = it->second;
            it = live.erase(it);
            finish(keep);
        } else {
            ++it;
        }
    }
#if !JB_PLATFORM_WEB
    if (live.empty()) return;
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpTransfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        if (raw == nullptr) continue;
        auto it = live.find(raw->id);
        if (it == live.end()) continue;
        auto keep = it->second;
        live.erase(it);
        complete(keep, msg->data.result);
    }
#endif
}

// --- HttpRequest ---------------------------------------------------------------------------------

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        cancel();
        t_ = std::move(other.t_);
    }
    return *this;
}

HttpRequest::~HttpRequest() {
    cancel();
}

bool HttpRequest::done() const {
    return !t_ || t_->done;
}

const HttpResult& HttpRequest::result() const {
    static const HttpResult kNone{false, 0, {}, "no request"};
    return t_ ? t_->result : kNone;
}

void HttpRequest::cancel() {
    if (t_ && !t_->done && t_->client != nullptr) t_->client->impl_->cancel(*t_);
}

Completion::Awaiter HttpRequest::operator co_await() const {
    if (!t_) {
        Completion c;
        c.complete();
        return c.operator co_await();
    }
    return t_->completion.operator co_await();
}

// --- Http ----------------------------------------------------------------------------------------

Http::Http(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

Http::~Http() = default;

Http& Http::install(Engine& engine) {
    if (Http* h = engine.extension<Http>()) return *h;
    return engine.emplaceExtension<Http>(engine);
}

Http& Http::install(Engine& engine, const Settings& settings) {
    Http& http = install(engine);
    auto seconds = [&](const char* key, float& out) {
        auto v = settings.get(key);
        if (!v) return;
        char* end = nullptr;
        const float f = std::strtof(v->c_str(), &end);
        if (end == v->c_str() || *end != '\0' || !std::isfinite(f) || f <= 0)
            log::error(std::string("Http: setting ") + key + " = '" + shown(*v) +
                       "' is not a positive number of seconds; keeping " + std::to_string(out));
        else
            out = f;
    };
    seconds(kKeyConnectTimeout, http.defaults_.connectTimeout);
    seconds(kKeyTimeout, http.defaults_.totalTimeout);
    if (auto v = settings.get(kKeyMaxBytes)) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long n = std::strtoull(v->c_str(), &end, 10);
        // An overflowing count comes back as the largest value with ERANGE: refused, not capped.
        if (end == v->c_str() || *end != '\0' || n == 0 || v->front() == '-' || errno == ERANGE ||
            n > std::numeric_limits<std::size_t>::max())
            log::error(std::string("Http: setting ") + kKeyMaxBytes + " = '" + shown(*v) +
                       "' is not a positive byte count; keeping " +
                       std::to_string(http.defaults_.maxBytes));
        else
            http.defaults_.maxBytes = static_cast<std::size_t>(n);
    }
    return http;
}

std::string Http::checkUrl(std::string_view url, const HttpOptions& options) {
    if (url.empty()) return "empty address";
    if (url.size() > kMaxUrlBytes)
        return "address longer than " + std::to_string(kMaxUrlBytes) + " bytes";
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f) return "address has spaces, control or non-ASCII characters";
    }
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) return "address has no scheme";
    const bool allowed =
        builtInScheme(scheme) &&
        std::find(options.schemes.begin(), options.schemes.end(), scheme) != options.schemes.end();
    if (!allowed) return "scheme '" + scheme + "' is not allowed";
    if (url.size() < scheme.size() + 3 || url.substr(scheme.size(), 3) != "://")
        return "address is not of the form scheme://...";
    return {};
}

namespace {

#if JB_PLATFORM_WEB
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
void readFile(HttpTransfer& t) {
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
#endif

std::shared_ptr<HttpTransfer> makeTransfer(Http* client, std::uint64_t id, std::string_view url,
                                           const HttpOptions& options) {
    auto t = std::make_shared<HttpTransfer>();
    t->client = client;
    t->id = id;
    t->url = std::string(url);
    t->sink.maxBytes = options.maxBytes;
    const std::string problem = Http::checkUrl(url, options);
    if (!problem.empty()) {
        t->result.error = "refused " + shown(url) + ": " + problem;
        return t;
    }
    t->scheme = schemeOf(url);
#if JB_PLATFORM_WEB
    // A file is read now, a fetch ends later; either is reported at a poll like every other
    // outcome.
    if (t->scheme == "file")
        readFile(*t);
    else
        startFetch(*t, options);
    return t;
#else
    for (const std::string& s : options.schemes)
        if (builtInScheme(s)) t->protocols += (t->protocols.empty() ? "" : ",") + s;
    t->redirectProtocols = t->scheme;
    CURL* e = curl_easy_init();
    if (e == nullptr) {
        t->result.error = "cannot create a transfer";
        return t;
    }
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, t->protocols.c_str());
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, t->redirectProtocols.c_str());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(options.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(options.totalTimeout));
    // Stops early when the length is announced; bodies of unknown length hit the write cap.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "jawbreak/0.1");
    t->easy = e;
    return t;
#endif
}

}  // namespace

HttpRequest Http::get(std::string_view url, const HttpOptions& options) {
    auto t = makeTransfer(this, impl_->nextId++, url, options);
    impl_->start(*t);
    impl_->live[t->id] = t;
    return HttpRequest(t);
}

std::uint64_t Http::get(std::string_view url, RefBase owner, Callback done,
                        const HttpOptions& options) {
    auto t = makeTransfer(this, impl_->nextId++, url, options);
    t->callback = std::move(done);
    t->hasOwner = !owner.isNull();
    t->owner = owner;
    impl_->start(*t);
    impl_->live[t->id] = t;
    return t->id;
}

bool Http::cancel(std::uint64_t id) {
    auto it = impl_->live.find(id);
    if (it == impl_->live.end()) return false;
    impl_->cancel(*it->second);
    return true;
}

void Http::poll() {
    impl_->poll();
}

std::size_t Http::activeCount() const {
    return impl_->live.size();
}

HttpResult handleResponseBytes(std::string_view url, long status, std::string_view body,
                               const HttpOptions& options, std::size_t chunkBytes) {
    HttpResult r;
    const std::string problem = Http::checkUrl(url, options);
    if (!problem.empty()) {
        r.error = "refused " + shown(url) + ": " + problem;
        return r;
    }
    detail::BodySink sink;
    sink.maxBytes = options.maxBytes;
    const std::size_t step = std::max<std::size_t>(1, chunkBytes);
    for (std::size_t at = 0; at < body.size(); at += step)
        if (!sink.append(body.data() + at, std::min(step, body.size() - at))) break;
    r.status = status;
    if (sink.overflow) {
        r.error = capText(options.maxBytes);
        return r;
    }
    r.ok = true;
    applyStatus(schemeOf(url), status, r);
    if (r.ok) r.body = std::move(sink.body);
    return r;
}

}  // namespace jb

#if JB_PLATFORM_WEB
// Called by the page's fetch (see jb_fetch_start): where to copy the next n bytes of a running
// fetch's body, or null to stop it (the body would pass its cap, or the fetch is not running).
extern "C" EMSCRIPTEN_KEEPALIVE char* jb_http_chunk(int handle, int n) {
    auto& all = jb::fetches();
    auto it = all.find(handle);
    if (it == all.end() || n < 0) return nullptr;
    return it->second->sink.reserve(static_cast<std::size_t>(n));
}

// Called by the page when a running fetch ended: the last HTTP status (0 without an answer) and
// how it ended (FetchEnd).
extern "C" EMSCRIPTEN_KEEPALIVE void jb_http_end(int handle, int status, int how) {
    auto& all = jb::fetches();
    auto it = all.find(handle);
    if (it == all.end()) return;
    jb::settleFetch(*it->second, status, how);
}
#endif
