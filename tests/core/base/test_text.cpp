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
    EXPECT_EQ(kv.Pos, 6u);  // counted in characters, not bytes
    EXPECT_EQ(kv.key, "上余白");
    EXPECT_EQ(kv.value, "10.5");

    kv = splitKv("文字列1内容=a=b");
    EXPECT_EQ(kv.value, "a=b");

    EXPECT_FALSE(splitKv("'上余白=1").usable());
    EXPECT_FALSE(splitKv("=1").usable());
    EXPECT_FALSE(splitKv("上余白").usable());
    EXPECT_TRUE(splitKv("　全角=1").usable());
    EXPECT_EQ(splitKv("　全角 =1").key, "　全角");  // full-width spaces are not trimmed
}

TEST(Lines, AcceptCrLfLfAndCr)
{
    auto lines = splitLines("a\r\nb\nc\rd\r\n\r\ne");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(lines[3], "d");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "e");
    EXPECT_TRUE(splitLines("").empty());
    EXPECT_EQ(splitLines("x\r").size(), 1u);
}

TEST(ShiftJis, RoundTripsTheCharactersCodePage932Adds)
{
    const std::string text = "㈱①～髙\\ﾃﾞｰﾀ－∥￢";
    std::string bytes;
    ASSERT_TRUE(utf8ToCp932(text, bytes));
    EXPECT_EQ(bytes.substr(0, 2), "\x87\x8A");  // ㈱
    EXPECT_NE(bytes.find('\\'), std::string::npos);
    EXPECT_EQ(cp932ToUtf8(bytes), text);
}

TEST(ShiftJis, InvalidBytesNeverStopDecoding)
{
    // A lone lead byte, an undefined byte and a lead byte at the very end.
    std::string bytes = std::string("a\x81") + "b\xFF" + "\x82\xA0" + "c\x88";
    std::string text = cp932ToUtf8(bytes);
    EXPECT_EQ(text.front(), 'a');
    EXPECT_NE(text.find("c"), std::string::npos);
    EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(ShiftJis, NamesWhatItCannotEncode)
{
    std::string out;
    std::vector<std::string> bad;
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
    char buf[16];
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
    int decoded = 0;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0x40; trail < 0x100; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            std::string ref;
            if (iconvConvert("UTF-8", "CP932", pair, ref) && ref.find('\xEF') != 0) {
                ASSERT_EQ(cp932ToUtf8(pair), ref) << std::hex << lead << " " << trail;
                ++decoded;
            }
        }
    }
    EXPECT_GT(decoded, 7000);
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        std::string u;
        if (cp < 0x800) {
            u = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            u = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (cp & 0x3F))};
        }
        std::string ref, ours;
        bool refOk = iconvConvert("CP932", "UTF-8", u, ref);
        bool ourOk = utf8ToCp932(u, ours);
        ASSERT_EQ(ourOk, refOk) << std::hex << static_cast<uint32_t>(cp);
        if (refOk) {
            ASSERT_EQ(ours, ref) << std::hex << static_cast<uint32_t>(cp);
        }
    }
}
