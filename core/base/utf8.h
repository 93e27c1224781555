#pragma once
// UTF-8, one character at a time: the program's texts are UTF-8 inside and Shift_JIS in its files.

#include <cstddef>
#include <string>
#include <string_view>

namespace pomelda {

// Decodes one UTF-8 character at s[i]: its length, with the code point stored in `cp`, or 0 for
// an invalid sequence (a stray or missing continuation byte, an overlong form, a surrogate, a
// code point past U+10FFFF, or a sequence cut by the end of `s`). `i` must be inside `s`.
size_t utf8Decode(std::string_view s, size_t i, char32_t& cp);

// Appends the UTF-8 form of the code point `cp`.
void utf8Append(std::string& out, char32_t cp);

}  // namespace pomelda
