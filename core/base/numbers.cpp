#include "core/base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace pomelda {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the numeric prefix of s (0 when it holds none).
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

// For a number text beyond the range of a double: true when it lies below the range (its first
// significant digit stands further right of the point than the exponent brings back), false
// when above. Only the digits and the exponent's sign and size matter, so "0.000…01" and
// "1e-400" come out alike.
bool belowRange(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    long long order = 0;  // decimal exponent of the first significant digit, before the exponent part
    bool significant = false;
    while (i < s.size() && isDigit(s[i])) {
        if (significant || s[i] != '0') {
            order += significant ? 1 : 0;
            significant = true;
        }
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        long long zeros = 0;
        while (i < s.size() && isDigit(s[i])) {
            if (!significant) {
                if (s[i] == '0') {
                    ++zeros;
                } else {
                    significant = true;
                    order = -(zeros + 1);
                }
            }
            ++i;
        }
    }
    long long exp = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        // Far beyond any double, and small enough that adding the digits' order cannot overflow.
        constexpr long long Cap = 1000000000;
        while (i < s.size() && isDigit(s[i])) {
            exp = std::min(Cap, exp * 10 + (s[i] - '0'));
            ++i;
        }
        exp = negative ? -exp : exp;
    }
    return order + exp < 0;
}

// Converts a text already known to be a numeric prefix. from_chars is locale independent,
// which matters once Qt has set the process locale. A value too small for a double is zero and
// one too large is infinite, whichever way the text is written.
double convert(std::string_view s)
{
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
    }
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone when the value is out of range in either direction.
        const bool neg = !s.empty() && s[0] == '-';
        if (belowRange(s)) {
            return neg ? -0.0 : 0.0;
        }
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return v;
}

// Beyond this magnitude a double no longer rounds to a finite single: halfway between the
// largest single and 2^128, where rounding half to even goes up to infinity.
constexpr double SingleLimit = 0x1.ffffffp127;

// The value in plain decimal with `digits` significant digits, trailing zeros dropped.
std::string plainDecimal(float v, int digits)
{
    char sci[32];
    auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, digits - 1);
    const char* e = std::find(sci, r.ptr, 'e');
    int exp = 0;
    std::from_chars(e + 1 + (e[1] == '+'), r.ptr, exp);
    char mantissa[16];
    size_t nd = 0;
    for (const char* p = sci; p < e; ++p) {
        if (*p != '.') {
            mantissa[nd++] = *p;
        }
    }
    while (nd > 1 && mantissa[nd - 1] == '0') {
        --nd;
    }
    std::string out;
    out.reserve(48);
    if (v < 0) {
        out += '-';
    }
    const int pointAfter = exp + 1;  // digits before the decimal point
    if (pointAfter <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-pointAfter), '0');
        out.append(mantissa, nd);
    } else if (static_cast<size_t>(pointAfter) >= nd) {
        out.append(mantissa, nd);
        out.append(static_cast<size_t>(pointAfter) - nd, '0');
    } else {
        out.append(mantissa, static_cast<size_t>(pointAfter));
        out += '.';
        out.append(mantissa + pointAfter, nd - static_cast<size_t>(pointAfter));
    }
    return out;
}

// The ASCII character a full-width (or half-width katakana) character of a number stands for, or
// 0. `c` is the character's code point.
char asciiOfTyped(char32_t c)
{
    if (c >= U'０' && c <= U'９') {
        return static_cast<char>('0' + (c - U'０'));
    }
    switch (c) {
    case U'＋': return '+';
    case U'－':
    case U'−':
    case U'ー':
    case U'ｰ': return '-';
    case U'．':
    case U'。':
    case U'｡': return '.';
    default: return 0;
    }
}

// The code point of the three-byte UTF-8 sequence at s[i], or 0 when there is none there. Every
// character asciiOfTyped knows, and the ideographic blank, is three bytes long.
char32_t threeByteAt(std::string_view s, size_t i)
{
    if (i + 2 >= s.size()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(s[i]);
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) {
        return 0;
    }
    return (static_cast<char32_t>(b0 & 0x0F) << 12) | (static_cast<char32_t>(b1 & 0x3F) << 6) | (b2 & 0x3F);
}

constexpr char32_t IdeographicBlank = U'\u3000';

// The length of the blank at s[i] (a blank, a tab or the ideographic blank), 0 when there is none.
size_t blankAt(std::string_view s, size_t i)
{
    if (s[i] == ' ' || s[i] == '\t') {
        return 1;
    }
    return threeByteAt(s, i) == IdeographicBlank ? 3 : 0;
}

}  // namespace

std::string typedNumber(std::string_view s)
{
    size_t b = 0;
    while (b < s.size()) {
        const size_t n = blankAt(s, b);
        if (n == 0) {
            break;
        }
        b += n;
    }
    std::string out;
    out.reserve(s.size() - b);
    size_t kept = 0;  // out's length up to the last character that is no blank
    for (size_t i = b; i < s.size();) {
        const size_t blank = blankAt(s, i);
        if (blank > 0) {
            out.append(s.substr(i, blank));
            i += blank;
            continue;
        }
        if (const char c = asciiOfTyped(threeByteAt(s, i))) {
            out += c;
            i += 3;
        } else {
            out += s[i];
            ++i;
        }
        kept = out.size();
    }
    out.resize(kept);
    return out;
}

double boxNumber(std::string_view utf8)
{
    return leadingNumber(typedNumber(utf8));
}

bool isNumber(std::string_view s)
{
    return !s.empty() && numericPrefix(s) == s.size();
}

std::optional<float> toSingle(std::string_view s)
{
    if (!isNumber(s)) {
        return std::nullopt;
    }
    const double d = convert(s);
    if (!(std::fabs(d) < SingleLimit)) {
        return std::nullopt;
    }
    // Just above the largest single but below the limit, the value rounds to the largest single.
    if (std::fabs(d) > std::numeric_limits<float>::max()) {
        return d < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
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
    // Seven significant digits as a rule. The few values that seven digits cannot tell from
    // their neighbours (16777216, the largest single, the smallest normal one...) get eight or
    // nine, so that whatever is written reads back as the same single; nine always do.
    for (int digits = 7; digits < 9; ++digits) {
        std::string out = plainDecimal(v, digits);
        if (toSingle(out) == v) {
            return out;
        }
    }
    return plainDecimal(v, 9);
}

std::string fmtInt(long long v)
{
    return std::to_string(v);
}

}  // namespace pomelda
