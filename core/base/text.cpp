/*
 * Scans UTF-8 text byte by byte to trim, count and flatten it, and splits a key=value line into
 * views of the caller's buffer, which must outlive them.
 */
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
        // Continuation bytes have the form 10xxxxxx, so counting the others counts characters: the
        // three bytes of "あ" add one.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

void appendOneLine(std::string& out, std::string_view s)
{
    size_t start = 0;
    while (start < s.size()) {
        const size_t at = s.find_first_of("\r\n", start);
        if (at == std::string_view::npos) {
            out.append(s.substr(start));
            return;
        }
        // Each break gives its own space, so "a\n\nb" becomes "a", two spaces, "b", and a final
        // break leaves a trailing space.
        out.append(s.substr(start, at - start)).append(1, ' ');
        // CR LF is one break.
        start = at + ((s[at] == '\r' && at + 1 < s.size() && s[at + 1] == '\n') ? 2 : 1);
    }
}

std::string oneLine(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    appendOneLine(out, s);
    return out;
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
    // In "あ=5" the "=" is at byte offset 3, but one character precedes it, so Pos is 2.
    kv.Pos = charCount(line.substr(0, eq)) + 1;
    kv.key = trimSpaces(line.substr(0, eq));
    kv.value = trimSpaces(line.substr(eq + 1));
    return kv;
}

}  // namespace pomelda
