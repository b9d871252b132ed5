/*
 * Converts numbers to and from text. For decimals, plain_decimal first accepts or refuses the
 * whole token and decimal_from_chars then converts it, so the conversion sees only the allowed
 * forms. Integers skip the grammar check and rely on from_chars plus a test that the whole text
 * was used. The helpers under the platform switch have two bodies each, and both must behave alike
 * for the callers below.
 */
#include "base/numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace pb_base {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The grammar is checked by hand because from_chars also takes "inf", "nan" and hexadecimal forms.
bool plain_decimal(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // Digits on both sides of the point share one count, so "5." and ".25" pass while "." and "+"
    // are refused.
    std::size_t digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < t.size() && is_digit(t[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == t.size();
}

// Emscripten's C++ library has the integer conversions of <charconv> but not the floating-point
// ones; its C library rounds correctly both ways, so strtod and printf stand in there.
#if defined(__EMSCRIPTEN__)
std::from_chars_result decimal_from_chars(const char* first, const char* last, double& value) {
    // strtod needs a terminating NUL, which the caller's range need not have, so it reads a copy;
    // `stop` maps its end back into that range.
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc{}};
}

template <typename T>
std::string shortest_of(T value, double (*read)(const char*)) {
    char buf[40];
    // Takes the fewest digits that read back equal as T; 17 are enough for a double. The cast lets
    // 0.1f stop at "0.1".
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (static_cast<T>(read(buf)) == value) break;
    }
    return buf;
}
#else
std::from_chars_result decimal_from_chars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

template <typename T>
std::string shortest_of(T value, double (*)(const char*)) {
    char buf[40];
    // to_chars writes no NUL, so the returned end pointer bounds the string.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}
#endif

double read_double(const char* text) { return std::strtod(text, nullptr); }

}  // namespace

std::string shortest_text(double value) { return shortest_of(value, read_double); }
std::string shortest_text(float value) { return shortest_of(value, read_double); }

std::optional<double> parse_decimal(std::string_view text) {
    if (!plain_decimal(text)) return std::nullopt;
    // from_chars takes no leading '+'.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = decimal_from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is zero for every use here; too large is refused.
        const auto e = text.find_first_of("eE");
        // 1e-400 gives zero, 1e400 nothing. front() has a character to read because plain_decimal
        // demands digits after the mark.
        if (e == std::string_view::npos || text.substr(e + 1).front() != '-') return std::nullopt;
        return 0.0;
    }
    if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a '-' itself, so "+-5" would otherwise parse as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // "3abc" converts to 3 without an error, so only the end check refuses it; 9223372036854775808
    // is refused by the error.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string format_fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace pb_base
