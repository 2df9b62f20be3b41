#pragma once
// Floating-point std::from_chars / std::to_chars, or where the standard library lacks them
// (libc++ before 14, the web build's) a strtod/snprintf path with the same contract: no leading
// space or '+', no hex prefix, the C locale's decimal point, shortest text that reads back.

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace jb {

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace detail {

template <class T>
std::from_chars_result parseReal(const char* first, const char* last, T& out) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                       *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, std::errc::invalid_argument};
    // "0x1p3" reads as 0 followed by "x1p3", as std::from_chars does without chars_format::hex.
    std::string text(first, last);
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) text.resize(p - first + 1);
    char* end = nullptr;
    errno = 0;
    const T v = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &end))
                                           : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {stop, std::errc::result_out_of_range};
    out = v;
    return {stop, std::errc{}};
}

}  // namespace detail

inline std::from_chars_result fromChars(const char* first, const char* last, float& out) {
    return detail::parseReal(first, last, out);
}
inline std::from_chars_result fromChars(const char* first, const char* last, double& out) {
    return detail::parseReal(first, last, out);
}
inline std::to_chars_result toChars(char* first, char* last, float v) {
    char buf[48];
    int n = 0;
    for (int prec = 1; prec <= 9; ++prec) {  // the shortest text that reads back exactly
        n = std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v || !std::isfinite(v)) break;
    }
    // As std::to_chars: plain digits when they are no longer than the exponent form ("1200",
    // not "1.2e+03").
    if (std::isfinite(v) && std::fabs(v) < 1e16f) {
        char fixed[48];
        for (int prec = 0; prec <= 9; ++prec) {
            const int m = std::snprintf(fixed, sizeof fixed, "%.*f", prec, static_cast<double>(v));
            if (m > 0 && std::strtof(fixed, nullptr) == v) {
                if (m <= n) {
                    n = m;
                    for (int i = 0; i <= m; ++i) buf[i] = fixed[i];
                }
                break;
            }
        }
    }
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = buf[i];
    return {first + n, std::errc{}};
}
#else
inline std::from_chars_result fromChars(const char* first, const char* last, float& out) {
    return std::from_chars(first, last, out);
}
inline std::from_chars_result fromChars(const char* first, const char* last, double& out) {
    return std::from_chars(first, last, out);
}
inline std::to_chars_result toChars(char* first, char* last, float v) {
    return std::to_chars(first, last, v);
}
#endif

}  // namespace jb
