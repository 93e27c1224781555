#include "core/base/sjis.h"

#include "core/base/utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace pomelda {
namespace {

// glibc's CP932 converter is the authority on the mapping, but it costs about 10 ns a byte and
// layouts run to several megabytes. So it is asked once for every code of the code page, and
// the answers are kept in two tables that convert text at memory speed. Each table is built on
// its own first use: a start reads files long before anything is written, and the encoder's
// table, which asks about every character of the Basic Multilingual Plane, is most of the cost.
struct DecodeTable {
    // Single bytes: the code point, or 0xFFFFFFFF for a lead byte or an unmapped byte.
    std::array<char32_t, 256> single{};
    std::array<bool, 256> lead{};
    // Double bytes, indexed by (lead << 8) | trail: the code point or 0 when unmapped.
    std::vector<char32_t> pair = std::vector<char32_t>(65536, 0);
};
struct EncodeTable {
    // Encoding of code points of the Basic Multilingual Plane: 0 for "not in the code page",
    // else the one or two bytes (a single byte b is stored as 0x10000 | b).
    std::vector<uint32_t> encode = std::vector<uint32_t>(65536, 0);
};

constexpr char32_t Unmapped = 0xFFFFFFFF;

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts the whole input in one go; false when iconv refuses any of it.
    bool convert(const char* in, size_t len, std::string& out)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* inPtr = const_cast<char*>(in);
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        if (iconv(cd_, &inPtr, &len, &outPtr, &outLeft) == static_cast<size_t>(-1) || len != 0) {
            return false;
        }
        out.assign(buf, static_cast<size_t>(outPtr - buf));
        return true;
    }

private:
    iconv_t cd_;
};

char32_t onlyCodePoint(const std::string& utf8)
{
    char32_t cp = 0;
    size_t n = utf8.empty() ? 0 : utf8Decode(utf8, 0, cp);
    return (n != 0 && n == utf8.size()) ? cp : Unmapped;
}

std::unique_ptr<DecodeTable> buildDecodeTable()
{
    auto t = std::make_unique<DecodeTable>();
    Iconv dec("UTF-8", "CP932");
    std::string out;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        t->single[static_cast<size_t>(b)] = dec.convert(&c, 1, out) ? onlyCodePoint(out) : Unmapped;
    }
    for (int lead = 0x80; lead < 256; ++lead) {
        if (t->single[static_cast<size_t>(lead)] != Unmapped) {
            continue;
        }
        for (int trail = 0x40; trail < 256; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            if (dec.convert(pair, 2, out)) {
                char32_t cp = onlyCodePoint(out);
                if (cp != Unmapped) {
                    t->pair[static_cast<size_t>((lead << 8) | trail)] = cp;
                    t->lead[static_cast<size_t>(lead)] = true;
                }
            }
        }
    }
    return t;
}

std::unique_ptr<EncodeTable> buildEncodeTable()
{
    auto t = std::make_unique<EncodeTable>();
    Iconv enc("CP932", "UTF-8");
    std::string out;
    // The encoder is asked about every character of the Basic Multilingual Plane, not only those
    // the code page decodes to: it also takes a few on a one-way road (¢ becomes ￠). Where
    // several codes decode to one character, its own choice is the one kept.
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        std::string u;
        utf8Append(u, cp);
        if (enc.convert(u.data(), u.size(), out) && (out.size() == 1 || out.size() == 2)) {
            const auto b0 = static_cast<unsigned char>(out[0]);
            t->encode[cp] = out.size() == 1 ? (0x10000u | b0)
                                            : ((static_cast<uint32_t>(b0) << 8) | static_cast<unsigned char>(out[1]));
        }
    }
    return t;
}

const DecodeTable& decodeTable()
{
    static std::once_flag once;
    static std::unique_ptr<DecodeTable> t;
    std::call_once(once, [] { t = buildDecodeTable(); });
    return *t;
}

const EncodeTable& encodeTable()
{
    static std::once_flag once;
    static std::unique_ptr<EncodeTable> t;
    std::call_once(once, [] { t = buildEncodeTable(); });
    return *t;
}

}  // namespace

namespace {

// Appends a code point as UTF-8 at p; returns the new end.
char* putUtf8(char* p, char32_t cp)
{
    if (cp < 0x80) {
        *p++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<char>(0xC0 | (cp >> 6));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<char>(0xE0 | (cp >> 12));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return p;
}

}  // namespace

std::string cp932ToUtf8(std::string_view bytes)
{
    const DecodeTable& t = decodeTable();
    // Every code of the code page lies in the Basic Multilingual Plane: at most three UTF-8
    // bytes for each byte read.
    std::string out(bytes.size() * 3, '\0');
    char* p = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            *p++ = static_cast<char>(b);
            continue;
        }
        char32_t cp = t.single[b];
        if (cp == Unmapped && t.lead[b] && i + 1 < n) {
            cp = t.pair[(static_cast<size_t>(b) << 8) | in[i + 1]];
            if (cp != 0) {
                ++i;
            } else {
                cp = Unmapped;
            }
        }
        // A byte that starts no valid character becomes U+FFFD, and decoding goes on with the
        // next byte.
        p = putUtf8(p, cp == Unmapped ? U'\uFFFD' : cp);
    }
    out.resize(static_cast<size_t>(p - out.data()));
    return out;
}

bool utf8ToCp932(std::string_view text, std::string& out, std::vector<std::string>* unencodable)
{
    const EncodeTable& t = encodeTable();
    bool ok = true;
    // Never more bytes out than in: a code page character takes at most as many bytes as its
    // UTF-8 form, and "?" replaces a sequence of at least one byte.
    const size_t start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        size_t n = utf8Decode(text, i, cp);
        uint32_t code = (n != 0 && cp < 0x10000) ? t.encode[cp] : 0;
        if (code == 0) {
            ok = false;
            if (n == 0) {
                n = 1;
            }
            if (unencodable) {
                unencodable->emplace_back(text.substr(i, n));
            }
            *p++ = '?';
        } else if (code & 0x10000) {
            *p++ = static_cast<char>(code & 0xFF);
        } else {
            *p++ = static_cast<char>(code >> 8);
            *p++ = static_cast<char>(code & 0xFF);
        }
        i += n;
    }
    out.resize(static_cast<size_t>(p - out.data()));
    return ok;
}

}  // namespace pomelda
