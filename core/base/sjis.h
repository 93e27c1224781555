#pragma once
// Conversion between the program's internal UTF-8 text and the Shift_JIS bytes of its files.
// Shift_JIS here is Windows code page 932, which also holds ㈱, ①, ～ and 髙 and keeps the
// backslash a backslash.

#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

// The byte ranges of code page 932's double-byte characters: a lead byte, and the byte that may
// follow it.
constexpr bool isCp932LeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
constexpr bool isCp932TrailByte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// Decodes code page 932 bytes. Never fails: a byte sequence that is not valid CP932 becomes
// U+FFFD for its first byte and decoding goes on with the next byte.
std::string cp932ToUtf8(std::string_view bytes);

// Encodes UTF-8 text as code page 932. Characters the code page cannot hold (and bytes that are
// not valid UTF-8) are appended to `unencodable` as UTF-8 text and written as "?". Returns true
// when every character was encoded.
bool utf8ToCp932(std::string_view text, std::string& out, std::vector<std::string>* unencodable = nullptr);

}  // namespace pomelda
