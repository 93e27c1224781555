#include "core/base/text.h"

namespace pomelda {

std::string_view trimSpaces(std::string_view s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

size_t charCount(std::string_view s)
{
    size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

KvLine splitKv(std::string_view line)
{
    KvLine kv;
    kv.comment = !line.empty() && line[0] == '\'';
    // "=" is ASCII, and no byte of a multibyte UTF-8 character is ASCII, so a byte search is safe.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return kv;
    }
    kv.Pos = charCount(line.substr(0, eq)) + 1;
    kv.key = trimSpaces(line.substr(0, eq));
    kv.value = trimSpaces(line.substr(eq + 1));
    return kv;
}

}  // namespace pomelda
