#include "core/base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace pomelda {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the numeric prefix of s (0 when it holds none). With `whole` the prefix must be
// all of s for the result to be non-zero.
size_t numericPrefix(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        size_t frac = 0;
        while (j < s.size() && isDigit(s[j])) {
            ++j;
            ++frac;
        }
        if (digits + frac > 0) {
            i = j;
            digits += frac;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            ++j;
        }
        size_t expDigits = 0;
        while (j < s.size() && isDigit(s[j])) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0) {
            i = j;
        }
    }
    return i;
}

// Converts a text already known to be a numeric prefix. from_chars is locale independent,
// which matters once Qt has set the process locale.
double convert(std::string_view s)
{
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
    }
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone on overflow; tell huge from tiny by the exponent's sign.
        bool tiny = s.find("e-") != std::string_view::npos || s.find("E-") != std::string_view::npos;
        bool neg = !s.empty() && s[0] == '-';
        if (tiny) {
            return neg ? -0.0 : 0.0;
        }
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return v;
}

}  // namespace

bool isNumber(std::string_view s)
{
    return !s.empty() && numericPrefix(s) == s.size();
}

std::optional<float> toSingle(std::string_view s)
{
    if (!isNumber(s)) {
        return std::nullopt;
    }
    double d = convert(s);
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(d);
}

std::optional<int16_t> toWhole16(std::string_view s)
{
    if (!isNumber(s)) {
        return std::nullopt;
    }
    return roundToInt16(convert(s));
}

double leadingNumber(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    s.remove_prefix(i);
    size_t n = numericPrefix(s);
    if (n == 0) {
        return 0;
    }
    return convert(s.substr(0, n));
}

std::optional<int16_t> roundToInt16(double v)
{
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    double r = std::nearbyint(v);  // the default rounding mode takes halves to the even neighbour
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int16_t>(r);
}

std::optional<int32_t> roundToInt32(double v)
{
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    double r = std::nearbyint(v);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(r);
}

std::string fmtGeneral(float v)
{
    if (!std::isfinite(v) || v == 0) {
        return "0";
    }
    // Whole numbers below ten million are already exact in seven digits.
    if (std::fabs(v) < 1e7f && v == std::trunc(v)) {
        return std::to_string(static_cast<long>(v));
    }
    // Seven significant digits of the single value, then laid out without an exponent.
    char sci[32];
    auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, 6);
    const char* e = std::find(sci, r.ptr, 'e');
    int exp = 0;
    std::from_chars(e + 1 + (e[1] == '+'), r.ptr, exp);
    char digits[8];
    size_t nd = 0;
    for (const char* p = sci; p < e; ++p) {
        if (*p != '.') {
            digits[nd++] = *p;
        }
    }
    while (nd > 1 && digits[nd - 1] == '0') {
        --nd;
    }
    std::string out;
    out.reserve(16);
    if (v < 0) {
        out += '-';
    }
    const int pointAfter = exp + 1;  // digits before the decimal point
    if (pointAfter <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-pointAfter), '0');
        out.append(digits, nd);
    } else if (static_cast<size_t>(pointAfter) >= nd) {
        out.append(digits, nd);
        out.append(static_cast<size_t>(pointAfter) - nd, '0');
    } else {
        out.append(digits, static_cast<size_t>(pointAfter));
        out += '.';
        out.append(digits + pointAfter, nd - static_cast<size_t>(pointAfter));
    }
    return out;
}

std::string fmtInt(long long v)
{
    return std::to_string(v);
}

}  // namespace pomelda
