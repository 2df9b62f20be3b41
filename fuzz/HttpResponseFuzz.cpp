// The HTTP client's response handling on arbitrary status, chunk size and body: never more than
// the cap kept, and a result that is either a body or an error.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/net/Http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const long status = 100 + static_cast<long>((data[0] << 8 | data[1]) % 500);
    const std::size_t chunk = 1 + data[2] % 64;
    jb::HttpOptions options;
    options.maxBytes = 256;
    const std::string_view body(reinterpret_cast<const char*>(data + 3), size - 3);
    const jb::HttpResult r =
        jb::handleResponseBytes("http://127.0.0.1/fuzz", status, body, options, chunk);
    if (r.body.size() > options.maxBytes) std::abort();
    if (r.ok == !r.error.empty()) std::abort();
    if (r.ok && (status < 200 || status > 299)) std::abort();
    return 0;
}
