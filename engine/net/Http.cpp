/*
 * Runs GET requests from the frame loop and shapes their outcomes. get() builds a transfer,
 * start() checks the address and hands it to the backend, and the transfer stays in `live` until a
 * poll, a cancel or the client's end takes it out. On a poll the backend settles what has ended,
 * then finish() tells the waiting routine or callback. A transfer in `live` without an io has
 * nothing running, and poll relies on that to report refusals. Request handles share ownership of
 * their transfer, so a result can be read after it has left `live`.
 */
#include "engine/net/Http.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/Url.h"
#include "engine/net/detail/HttpBackend.h"
#include "engine/scene/Engine.h"
#include "engine/services/Settings.h"

namespace jb {

namespace detail {

// Makes text fit for a log line or an error message: bytes outside printable ASCII become '?', one
// for each byte, so a two-byte UTF-8 letter gives two. Anything past 160 bytes is cut and marked
// with "...".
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

// Converts to whole milliseconds, 2.5 giving 2500. Infinity and NaN fail the first test along with
// zero and negatives, so they give 1 ms, not the one-day cap. The cap keeps the product at
// 86400000, within a 32-bit long.
long millis(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 1;
    return static_cast<long>(std::min(seconds, 86400.0f) * 1000.0f);
}

namespace {

// The status rule: HTTP answers must be 2xx; file addresses have no status.
void applyStatus(std::string_view scheme, long status, HttpResult& r) {
    // A file transfer ends with status 0, which would fail the range test, so other schemes skip
    // it. 204 passes; 304 becomes an error.
    if ((scheme == "http" || scheme == "https") && (status < 200 || status > 299)) {
        r.ok = false;
        r.error = "HTTP status " + std::to_string(status);
    }
}

}  // namespace

// Turns the end of a transfer into its result. An overflow replaces the given error, since the
// backend reports only a stopped write and not its cause. The status rule runs only when the
// transfer itself succeeded, so it cannot overwrite a transport error. On failure r.status stays
// set but the received body is freed.
void settle(HttpTransfer& t, long status, std::string error) {
    HttpResult& r = t.result;
    r.status = status;
    if (t.sink.overflow) error = capText(t.sink.maxBytes);
    r.ok = error.empty();
    r.error = std::move(error);
    if (r.ok) applyStatus(t.scheme, status, r);
    if (r.ok) {
        r.body = std::move(t.sink.body);
    } else {
        t.sink.body.clear();
        t.sink.body.shrink_to_fit();
    }
}

}  // namespace detail

namespace {

using detail::applyStatus;
using detail::capText;
using detail::HttpTransfer;
using detail::shown;

}  // namespace

struct Http::Impl : System {
    Engine& engine;
    std::unique_ptr<detail::HttpBackend> backend = detail::HttpBackend::make();
    std::uint64_t nextId = 1;
    // Every transfer not yet finished, by id (started ones and refused ones waiting for the
    // next poll to report it).
    std::map<std::uint64_t, std::shared_ptr<HttpTransfer>> live;
    std::vector<HttpTransfer*> ended;  // reused by poll

    explicit Impl(Engine& e) : engine(e) { engine.addSystem(this); }
    ~Impl() override {
        // Leaves the engine first, so no beginFrame arrives during the teardown. Clearing
        // t->client matters because an HttpRequest may outlive this object, and its cancel() tests
        // that pointer before following it. This body runs before the backend member is destroyed,
        // so stop() can still be called.
        engine.removeSystem(this);
        for (auto& [id, t] : live) {
            detach(*t);
            t->client = nullptr;
        }
        live.clear();
    }

    void beginFrame() override { poll(); }

    void detach(HttpTransfer& t) {
        if (t.io) backend->stop(t);
    }

    // Marks a transfer finished and tells whoever waits. The transfer must be out of `live`
    // or about to leave it.
    void finish(const std::shared_ptr<HttpTransfer>& t) {
        detach(*t);
        t->done = true;
        t->client = nullptr;
        t->completion.complete();
        if (t->callback) {
            // Moved out first, so the transfer no longer holds the callback while it runs. The
            // owner is tested again because a callback earlier in the same poll may have freed it.
            auto cb = std::move(t->callback);
            t->callback = nullptr;
            if (!t->hasOwner || !t->owner.isNull()) cb(t->result);
        }
    }

    void cancel(HttpTransfer& t) {
        auto it = live.find(t.id);
        if (it == live.end()) return;
        // For a callback request `live` may hold the last reference; without this copy the erase
        // would free t while it is still in use.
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

    // Checks the address and hands the transfer to the backend; a refused one becomes an
    // error, reported at the next poll.
    void start(HttpTransfer& t, const HttpOptions& options) {
        t.sink.maxBytes = options.maxBytes;
        const std::string problem = Http::checkUrl(t.url, options);
        if (!problem.empty()) {
            t.result.error = "refused " + shown(t.url) + ": " + problem;
            return;
        }
        // Must be set before the backend starts, which limits redirects to this scheme; settle()
        // reads it later for the status rule.
        t.scheme = urlScheme(t.url);
        backend->start(t, options);
    }

    void poll();
};

void Http::Impl::poll() {
    // Callback requests whose owner is gone end unheard.
    for (auto it = live.begin(); it != live.end();) {
        HttpTransfer& t = *it->second;
        // hasOwner tells a freed owner from one that was never given, since both read as null.
        // This sweep comes first, so a refused request whose owner is gone also ends as
        // "cancelled".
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
    // Refused before they started, and transfers that ended between polls: reported now, a
    // frame after they were asked for.
    for (auto it = live.begin(); it != live.end();) {
        if (!it->second->io) {
            auto keep = it->second;
            it = live.erase(it);
            finish(keep);
        } else {
            ++it;
        }
    }
    if (live.empty()) return;
    ended.clear();
    backend->poll(ended);
    for (HttpTransfer* raw : ended) {
        auto it = live.find(raw->id);
        if (it == live.end()) continue;
        auto keep = it->second;
        live.erase(it);
        finish(keep);
    }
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
    // The done test keeps a late cancel, such as the one in the destructor, from replacing a
    // finished result with "cancelled". A null client means Http itself is gone and there is
    // nothing left to stop.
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
    // The settings also reach a client that was installed earlier; a transfer already started
    // keeps the limits it was given.
    Http& http = install(engine);
    auto seconds = [&](const char* key, float& out) {
        auto v = settings.get(key);
        if (!v) return;
        char* end = nullptr;
        const float f = std::strtof(v->c_str(), &end);
        // The whole value must be a number: "10s" leaves end at the 's', so it is refused and the
        // current default stays. A missing key is passed over silently.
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
        // strtoull turns "-1" into a huge count instead of failing, hence the test for a leading
        // minus sign. An empty value is caught by the first test, before front() is called.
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
    UrlRules rules{kMaxUrlBytes, {}, true};
    // Only http, https and file are ever requested, whatever the options list.
    for (const std::string& s : options.schemes)
        if (s == "http" || s == "https" || s == "file") rules.schemes.push_back(s);
    return jb::checkUrl(url, rules);
}

namespace {

std::shared_ptr<HttpTransfer> makeTransfer(Http* client, std::uint64_t id, std::string_view url) {
    auto t = std::make_shared<HttpTransfer>();
    t->client = client;
    t->id = id;
    t->url = std::string(url);
    return t;
}

}  // namespace

HttpRequest Http::get(std::string_view url, const HttpOptions& options) {
    auto t = makeTransfer(this, impl_->nextId++, url);
    // A refusal only leaves an error in the transfer, so it is stored in `live` either way and the
    // next poll reports it.
    impl_->start(*t, options);
    impl_->live[t->id] = t;
    return HttpRequest(t);
}

std::uint64_t Http::get(std::string_view url, RefBase owner, Callback done,
                        const HttpOptions& options) {
    auto t = makeTransfer(this, impl_->nextId++, url);
    t->callback = std::move(done);
    t->hasOwner = !owner.isNull();
    t->owner = owner;
    impl_->start(*t, options);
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
    // A step of 0 would never advance, so it is at least 1. With 40000 bytes and chunks of 16384
    // the sink is offered 16384, 16384 and 7232 bytes.
    const std::size_t step = std::max<std::size_t>(1, chunkBytes);
    for (std::size_t at = 0; at < body.size(); at += step)
        if (!sink.append(body.data() + at, std::min(step, body.size() - at))) break;
    r.status = status;
    if (sink.overflow) {
        r.error = capText(options.maxBytes);
        return r;
    }
    r.ok = true;
    applyStatus(urlScheme(url), status, r);
    if (r.ok) r.body = std::move(sink.body);
    return r;
}

}  // namespace jb
