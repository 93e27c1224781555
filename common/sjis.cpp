#include "common/sjis.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace pomelda {
namespace {

// One iconv descriptor per direction and thread; iconv_open is far too slow to call per line.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns the number of input bytes consumed and whether it
    // stopped at an invalid or unconvertible sequence (EILSEQ) or a truncated one (EINVAL).
    bool convert(const char*& in, size_t& inLeft, std::string& out)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[1024];
        while (inLeft > 0) {
            char* outPtr = buf;
            size_t outLeft = sizeof buf;
            char* inPtr = const_cast<char*>(in);
            size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            in = inPtr;
            out.append(buf, static_cast<size_t>(outPtr - buf));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) {
                    continue;
                }
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

size_t utf8SequenceLength(unsigned char c)
{
    if (c < 0x80) {
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        return 2;
    }
    if ((c & 0xF0) == 0xE0) {
        return 3;
    }
    if ((c & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

}  // namespace

std::string cp932ToUtf8(std::string_view bytes)
{
    thread_local Converter conv("UTF-8", "CP932");
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    const char* in = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        if (conv.convert(in, left, out)) {
            break;
        }
        out += "\xEF\xBF\xBD";  // U+FFFD for the offending byte
        ++in;
        --left;
    }
    return out;
}

bool utf8ToCp932(std::string_view text, std::string& out, std::vector<std::string>* unencodable)
{
    thread_local Converter conv("CP932", "UTF-8");
    bool ok = true;
    const char* in = text.data();
    size_t left = text.size();
    while (left > 0) {
        if (conv.convert(in, left, out)) {
            break;
        }
        ok = false;
        size_t n = std::min(utf8SequenceLength(static_cast<unsigned char>(*in)), left);
        if (unencodable) {
            unencodable->emplace_back(in, n);
        }
        out += '?';
        in += n;
        left -= n;
    }
    return ok;
}

}  // namespace pomelda
