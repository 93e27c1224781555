#pragma once
// The number rules shared by the files and the boxes: the number test, the leading number,
// rounding to whole numbers, and the writer's plain decimal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomelda {

// True when the whole text is a decimal number: optional sign, digits, optional point and
// fraction, optional exponent. "1.", ".5", "-3e2" pass; "", " 1", "1,0", "0x1", "inf" do not.
bool isNumber(std::string_view s);

// The number test, then conversion to single precision. A number too large to round to a
// finite single counts as not a number; one too small for a single is 0, however it is written
// (0.000…1 or 1e-400).
std::optional<float> toSingle(std::string_view s);

// The number test, then rounding half to even into a 16-bit field; out of range counts as not
// a number.
std::optional<int16_t> toWhole16(std::string_view s);

// The longest numeric prefix (leading blanks skipped, sign, digits, point, fraction, exponent),
// 0 when there is none. Never fails.
double leadingNumber(std::string_view s);

// A number typed into a box, in the form the rules above read: the blanks around it dropped
// (blanks, tabs and the ideographic blank U+3000), and the full-width forms an input method
// gives turned into ASCII: the digits ０ to ９, the signs ＋ and － (with − U+2212, and ー,
// which the input method gives for "-" in kana mode), and the points ． and 。 (what it gives for
// "." in kana mode), with their half-width forms ｰ and ｡. Anything else stays as it is, so "5mm"
// keeps its letters and the rules decide. Every number box reads its text through this.
std::string typedNumber(std::string_view utf8);

// The number a box holds as the sheet panel reads its boxes: the leading number of the typed
// number (0 when there is none).
double boxNumber(std::string_view utf8);

// Rounds half to even and checks the range of the target field.
std::optional<int16_t> roundToInt16(double v);
std::optional<int32_t> roundToInt32(double v);

// Plain decimal with seven significant digits, no exponent, no trailing zeros, a 0 before the
// point below 1: 55, 91.5, 0.25, -3.2. A value that seven digits would not bring back exactly
// gets up to nine, so that toSingle of the text is the value again (16777216, not 16777220).
// Infinity and NaN have no such text and give "0"; the layout writer refuses to save them.
std::string fmtGeneral(float v);

// Plain integer decimal.
std::string fmtInt(long long v);

}  // namespace pomelda
