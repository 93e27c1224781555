/*
 * Checks the helpers that turn raw text into usable pieces: one splits a line into key and value,
 * one cuts text at its line ends, and two convert between UTF-8 and code page 932. Each test
 * passes literal text straight to a helper and touches no file. The conversion tests use both
 * directions, so encoded bytes are often judged by decoding them again.
 */
#include "common/sjis.h"
#include "common/text.h"
#include "common/textfile.h"

#include <gtest/gtest.h>

using namespace pomelda;

TEST(KvLine, SplitsAtTheFirstEqualsAndTrimsSpaces)
{
    KvLine kv = splitKv(" 上余白 = 10.5 ");
    EXPECT_TRUE(kv.usable());
    // One space, three kanji and one space come first, so the sign is character 6 counting from 1;
    // in UTF-8 it would be byte 12.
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
    // A final CR ends "x" and starts no empty line after it.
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
