/*
 * Pins down the text helpers: splitting a "key=value" line, folding line breaks into spaces,
 * counting characters, cutting text into lines, and converting between UTF-8 and code page 932.
 * The tests share no state. The smaller ones compare against literal results, and the last one
 * takes iconv as its reference and walks whole ranges of codes through both directions. What UTF-8
 * to code page 932 cannot express is reported to the caller, while decoding puts U+FFFD for a bad
 * byte and goes on.
 */
#include "core/base/sjis.h"
#include "core/base/text.h"
#include "core/base/textfile.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace pomelda;

TEST(KvLine, SplitsAtTheFirstEqualsAndTrimsSpaces)
{
    KvLine kv = splitKv(" 上余白 = 10.5 ");
    EXPECT_TRUE(kv.usable());
    // Pos is one-based: a space, three kanji and a space stand before the "=", so it is character
    // 6, where a one-based byte count would give 12.
    EXPECT_EQ(kv.Pos, 6u);  // counted in characters, not bytes
    EXPECT_EQ(kv.key, "上余白");
    EXPECT_EQ(kv.value, "10.5");

    kv = splitKv("文字列1内容=a=b");
    EXPECT_EQ(kv.value, "a=b");

    // A leading apostrophe, an empty key and a missing "=" each make the line unusable.
    EXPECT_FALSE(splitKv("'上余白=1").usable());
    EXPECT_FALSE(splitKv("=1").usable());
    EXPECT_FALSE(splitKv("上余白").usable());
    EXPECT_TRUE(splitKv("　全角=1").usable());
    EXPECT_EQ(splitKv("　全角 =1").key, "　全角");  // full-width spaces are not trimmed
}

TEST(OneLine, EveryLineBreakBecomesOneSpace)
{
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"株式会社サンプル\r\n上余白=99", "株式会社サンプル 上余白=99"},
        {"a\nb", "a b"},
        {"a\rb", "a b"},
        {"a\n\rb", "a  b"},  // an LF and then a CR are two breaks
        {"a\r\n\r\nb", "a  b"},
        {"\r\nend\r", " end "},
        {"\r", " "},
        {"一行だけ", "一行だけ"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oneLine(c.text), c.line) << c.text;
    }
    // The text is added to what the string already holds; nothing in front of it is lost.
    std::string out = "内容=";
    appendOneLine(out, "a\r\nb");
    EXPECT_EQ(out, "内容=a b");
}

// Characters, not bytes: a caption's limit counts what the user typed.
TEST(CharCount, CountsCharactersOfEveryLength)
{
    EXPECT_EQ(charCount("山田 花子"), 5u);
    EXPECT_EQ(charCount("ｻﾝﾌﾟﾙ𠮷"), 6u);  // half-width kana, and one of four bytes
    EXPECT_EQ(charCount(""), 0u);
}

TEST(Lines, AcceptCrLfLfAndCr)
{
    // A CR LF pair is one break, so the two pairs after "d" give a single empty line, and "e"
    // counts although no break ends it.
    auto lines = splitLines("a\r\nb\nc\rd\r\n\r\ne");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(lines[3], "d");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "e");
    // Empty text has no lines, and a final break ends the last line without starting another.
    EXPECT_TRUE(splitLines("").empty());
    EXPECT_EQ(splitLines("x\r").size(), 1u);
}

TEST(ShiftJis, RoundTripsTheCharactersCodePage932Adds)
{
    const std::string text = "㈱①～髙\\ﾃﾞｰﾀ－∥￢";
    std::string bytes;
    ASSERT_TRUE(utf8ToCp932(text, bytes));
    EXPECT_EQ(bytes.substr(0, 2), "\x87\x8A");  // ㈱
    // The backslash has to come out as the ASCII byte, not as a full-width look-alike.
    EXPECT_NE(bytes.find('\\'), std::string::npos);
    EXPECT_EQ(cp932ToUtf8(bytes), text);
}

TEST(ShiftJis, InvalidBytesNeverStopDecoding)
{
    // Each byte that starts no character becomes one U+FFFD, and decoding goes on with the very
    // next byte, which may itself start a character.
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"a lead byte before a byte that cannot follow it", "a\x81 b", "a\uFFFD b"},
        {"a lead byte and a trail byte that make no character", "\x85\x40", "\uFFFD@"},
        {"bytes that are neither a character nor a lead byte", "\x80\xA0\xFD\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a lead byte at the very end", "c\x88", "c\uFFFD"},
        {"a lead byte before a line end", "\x88\r\n\x82\xA0", "\uFFFD\r\nあ"},
        {"an undefined byte before a valid pair", "\xFF\x82\xA0", "\uFFFDあ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932ToUtf8(c.bytes), c.text) << c.name;
    }
}

TEST(ShiftJis, NamesWhatItCannotEncode)
{
    std::string out;
    std::vector<std::string> bad;
    // A failed conversion still fills the output, with one "?" for each character it had no code
    // for, and lists those characters whole and in order.
    EXPECT_FALSE(utf8ToCp932("株式会社😀と한", out, &bad));
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_EQ(bad[0], "😀");
    EXPECT_EQ(bad[1], "한");
    EXPECT_EQ(cp932ToUtf8(out), "株式会社?と?");
}

namespace {

// The system converter, one call per character, as the reference.
bool iconvConvert(const char* to, const char* from, const std::string& in, std::string& out)
{
    iconv_t cd = iconv_open(to, from);
    // Room to spare: the longest result here is two half-width katakana, three bytes each in
    // UTF-8.
    char buf[16];
    // iconv's signature wants a non-const pointer, though it only reads the input.
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    out.assign(buf, static_cast<size_t>(outPtr - buf));
    return ok;
}

}  // namespace

TEST(ShiftJis, AgreesWithTheSystemConverterOnEveryCode)
{
    // Every pair the reference converts is compared, those decoding to U+FFxx included: the
    // full-width forms (Ａ, ！, ￥) and a half-width katakana followed by any byte.
    int decoded = 0, fullWidth = 0, halfWidth = 0;
    // Bytes below 0x80 are plain ASCII and start no pair; 0x40 is the lowest trail byte in
    // Shift_JIS.
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0x40; trail < 0x100; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            std::string ref;
            if (iconvConvert("UTF-8", "CP932", pair, ref)) {
                ASSERT_EQ(cp932ToUtf8(pair), ref) << std::hex << lead << " " << trail;
                ++decoded;
                // UTF-8 starts U+F000 to U+FFFF with 0xEF. A lead byte then means one two-byte
                // character; otherwise the first byte was a katakana of its own.
                if (ref[0] == '\xEF') {
                    ++(isCp932LeadByte(static_cast<unsigned char>(lead)) ? fullWidth : halfWidth);
                }
            }
        }
    }
    // These floors keep the test from passing when the reference converts little or nothing. The
    // 127 below is 64 bytes from 0x40 to 0x7F plus the 63 katakana themselves.
    EXPECT_GT(decoded, 17000);
    EXPECT_GE(fullWidth, 173);
    EXPECT_GE(halfWidth, 63 * 127);  // 63 katakana, each before every byte the pair allows
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        std::string u;
        if (cp < 0x800) {
            u = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            // U+3042, for example, becomes E3 81 82.
            u = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (cp & 0x3F))};
        }
        std::string ref, ours;
        bool refOk = iconvConvert("CP932", "UTF-8", u, ref);
        bool ourOk = utf8ToCp932(u, ours);
        ASSERT_EQ(ourOk, refOk) << std::hex << static_cast<uint32_t>(cp);
        // After a failure only the verdicts are compared, since our output then holds a "?".
        if (refOk) {
            ASSERT_EQ(ours, ref) << std::hex << static_cast<uint32_t>(cp);
        }
    }
}
