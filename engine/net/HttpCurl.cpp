// The native HTTP backend: libcurl's multi interface, polled from the frame loop (see Http.h).
// libcurl is loaded when the first transfer starts, not when the program does: a run that
// requests nothing never maps it and the TLS, name-service and compression libraries it pulls
// in. Only curl.h's types and constants are used at build time.

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "engine/net/detail/HttpBackend.h"

namespace jb::detail {

// The libcurl side of one transfer. libcurl writes into errorBuffer while the easy handle exists,
// so this object must outlive the handle.
struct HttpIo {
    CURL* easy = nullptr;
    std::string protocols;  // for CURLOPT_PROTOCOLS_STR, kept alive while the handle is
    std::string redirectProtocols;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Frees the memory only; stop() has to release the easy handle before. Defined here, where HttpIo
// is complete, so code that sees only its name can own one.
void HttpIoDeleter::operator()(HttpIo* io) const {
    delete io;
}

namespace {

// The libcurl functions the backend calls, looked up once.
struct Curl {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    void (*easy_cleanup)(CURL*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_cleanup)(CURLM*);
    /// Why libcurl could not be loaded; empty when it was.
    std::string problem;
};

// Looks up one function. The first missing name is kept in problem and later lookups still run, so
// a Curl with a problem may hold null pointers and must not be called.
template <class Fn>
bool bind(void* lib, const char* name, Fn& fn, std::string& problem) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    if (fn == nullptr && problem.empty()) problem = std::string("libcurl has no ") + name;
    return fn != nullptr;
}

Curl load() {
    Curl c{};
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        const char* why = dlerror();
        c.problem = std::string("libcurl cannot be loaded: ") + (why ? why : "unknown error");
        return c;
    }
    std::string& p = c.problem;
    bind(lib, "curl_global_init", c.global_init, p);
    bind(lib, "curl_easy_init", c.easy_init, p);
    bind(lib, "curl_easy_setopt", c.easy_setopt, p);
    bind(lib, "curl_easy_getinfo", c.easy_getinfo, p);
    bind(lib, "curl_easy_strerror", c.easy_strerror, p);
    bind(lib, "curl_easy_cleanup", c.easy_cleanup, p);
    bind(lib, "curl_multi_init", c.multi_init, p);
    bind(lib, "curl_multi_add_handle", c.multi_add_handle, p);
    bind(lib, "curl_multi_remove_handle", c.multi_remove_handle, p);
    bind(lib, "curl_multi_perform", c.multi_perform, p);
    bind(lib, "curl_multi_info_read", c.multi_info_read, p);
    bind(lib, "curl_multi_cleanup", c.multi_cleanup, p);
    if (p.empty()) c.global_init(CURL_GLOBAL_DEFAULT);
    return c;
}

// Loaded once per process (thread-safe), at the first transfer; never unloaded.
const Curl& curl() {
    // A failed load is kept too: it is not tried again, and each later transfer fails with the
    // same problem. stop() and poll() need no test of their own, as t.io and multi_ are set only
    // after start() has found no problem.
    static const Curl c = load();
    return c;
}

// When the cap stops a transfer here, settle() sees the sink's overflow flag and swaps libcurl's
// write error for the cap message.
size_t writeBody(char* data, size_t size, size_t nmemb, void* user) {
    auto* t = static_cast<HttpTransfer*>(user);
    const std::size_t n = size * nmemb;
    // Returning less than n makes libcurl stop the transfer with CURLE_WRITE_ERROR.
    return t->sink.append(data, n) ? n : 0;
}

// A failed start leaves t.io null and an error in the result, which is how Http::Impl::poll finds
// it. After a good start t.io owns the libcurl state until stop().
class CurlBackend : public HttpBackend {
public:
    ~CurlBackend() override {
        // The multi handle goes last: the destructor of Http::Impl stops its live transfers before
        // it destroys this backend.
        if (multi_ != nullptr) curl().multi_cleanup(multi_);
    }

    void start(HttpTransfer& t, const HttpOptions& options) override {
        const Curl& c = curl();
        if (!c.problem.empty()) {
            t.result.error = "HTTP is not available: " + c.problem;
            return;
        }
        if (multi_ == nullptr) multi_ = c.multi_init();
        auto io = std::unique_ptr<HttpIo, HttpIoDeleter>(new HttpIo);
        // Joins the allowed schemes with commas: {"https", "ftp", "file"} gives "https,file".
        for (const std::string& s : options.schemes)
            if (s == "http" || s == "https" || s == "file")
                io->protocols += (io->protocols.empty() ? "" : ",") + s;
        io->redirectProtocols = t.scheme;
        CURL* e = c.easy_init();
        if (e == nullptr || multi_ == nullptr) {
            if (e != nullptr) c.easy_cleanup(e);
            t.result.error = "cannot create a transfer";
            return;
        }
        c.easy_setopt(e, CURLOPT_URL, t.url.c_str());
        // poll() gets this raw address back from libcurl. It stays valid because Http holds a
        // reference to the transfer until its handle is stopped.
        c.easy_setopt(e, CURLOPT_PRIVATE, &t);
        c.easy_setopt(e, CURLOPT_ERRORBUFFER, io->errorBuffer);
        c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        c.easy_setopt(e, CURLOPT_PROTOCOLS_STR, io->protocols.c_str());
        c.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, io->redirectProtocols.c_str());
        // With 0 redirects a 302 answer is not followed and ends as "HTTP status 302". libcurl
        // reads a limit of -1 as endless, so negatives are raised to 0 below.
        c.easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
        c.easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
        c.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(options.connectTimeout));
        c.easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(options.totalTimeout));
        // Stops early when the length is announced; bodies of unknown length hit the write cap.
        c.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
        c.easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
        c.easy_setopt(e, CURLOPT_WRITEDATA, &t);
        c.easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        c.easy_setopt(e, CURLOPT_USERAGENT, "jawbreak/0.1");
        if (c.multi_add_handle(multi_, e) != CURLM_OK) {
            c.easy_cleanup(e);
            t.result.error = "cannot start a transfer";
            return;
        }
        // Set only once the handle has joined multi_, so stop() can remove any handle it finds
        // here.
        io->easy = e;
        t.io = std::move(io);
    }

    void stop(HttpTransfer& t) override {
        if (t.io && t.io->easy != nullptr) {
            // The order matters: leave the multi handle, clean up the easy handle, and only then
            // free the io with the error buffer it points to.
            curl().multi_remove_handle(multi_, t.io->easy);
            curl().easy_cleanup(t.io->easy);
        }
        t.io.reset();
    }

    void poll(std::vector<HttpTransfer*>& ended) override {
        if (multi_ == nullptr) return;
        const Curl& c = curl();
        int running = 0;
        c.multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = c.multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            HttpTransfer* t = nullptr;
            c.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (t == nullptr || !t->io) continue;
            // complete() removes the easy handle, after which msg is no longer valid, so the
            // result code is passed by value and msg is not read again.
            complete(*t, msg->data.result);
            ended.push_back(t);
        }
    }

private:
    // Copies the status and error text before stop() frees the handle and the buffer. The buffer's
    // text is preferred as more detailed, with the general text for the code when it is empty.
    // stop() leaves t.io null, so the later detach() in finish() does nothing.
    void complete(HttpTransfer& t, CURLcode code) {
        const Curl& c = curl();
        long status = 0;
        c.easy_getinfo(t.io->easy, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        if (code == CURLE_FILESIZE_EXCEEDED)
            error = capText(t.sink.maxBytes);
        else if (code != CURLE_OK)
            error = t.io->errorBuffer[0] != '\0' ? std::string(t.io->errorBuffer)
                                                 : std::string(c.easy_strerror(code));
        stop(t);
        settle(t, status, std::move(error));
    }

    CURLM* multi_ = nullptr;
};

}  // namespace

std::unique_ptr<HttpBackend> HttpBackend::make() {
    return std::make_unique<CurlBackend>();
}

}  // namespace jb::detail
