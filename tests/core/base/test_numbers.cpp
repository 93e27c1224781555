#include "core/base/numbers.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

using namespace pomelda;

TEST(Numbers, NumberTest)
{
    // The whole text must be the number: a space on either side, a comma or a full-width digit
    // refuses it. A dot may stand first or last but needs a digit beside it, and an exponent needs
    // digits on both sides.
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {"10.5", true},    {"-3", true},   {"+2", true},  {"1.", true},     {".5", true},   {"1e3", true},
        {"-2.5E-2", true}, {"", false},    {" 1", false}, {"1 ", false},    {"1,5", false}, {"abc", false},
        {"12abc", false},  {".", false},   {"-", false},  {"1e", false},    {"e3", false},  {"0x10", false},
        {"inf", false},    {"nan", false}, {"１", false}, {"1.2.3", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNumber(c.text), c.number) << c.text;
    }
}

TEST(Numbers, SingleTakesWhatRoundsToASingleAndUnderflowsToZero)
{
    // Four hundred places go beyond the range of a double too, so these cases still tell too large
    // from too small when the text is first read as a double.
    const std::string zeros400(400, '0');
    struct Case {
        std::string text;
        std::optional<float> value;  // nullopt: not a number
    } cases[] = {
        {"91.5", 91.5f},
        {"1e39", std::nullopt},
        {"-1e400", std::nullopt},
        {std::string(400, '9'), std::nullopt},
        {"1" + zeros400, std::nullopt},
        {"0.000000001e400", std::nullopt},  // 1e391
        // Too small for a single, in exponent form and in plain decimal alike: zero.
        {"1e-400", 0.0f},
        {"0." + zeros400 + "1", 0.0f},
        {"-0." + zeros400 + "1", -0.0f},
        {"1" + zeros400 + "e-800", 0.0f},           // 1e-400
        {"0." + std::string(46, '0') + "1", 0.0f},  // 1e-47, below the smallest denormal
        {"1e-45", 1e-45f},                          // the smallest denormal
        // Just above the largest single, but rounding to it.
        {"3.4028235e38", FLT_MAX},
        {"-340282350000000000000000000000000000000", -FLT_MAX},
        {"3.4028236e38", std::nullopt},  // rounds to infinity
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size() > 60 ? c.text.substr(0, 30) + "…" + c.text.substr(c.text.size() - 10) : c.text);
        const auto v = toSingle(c.text);
        // Stops the test on a mismatch, so that the expected value is not read below when it is
        // empty.
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_EQ(*v, *c.value);
            // The comparison above holds for 0.0 and -0.0 alike, so the sign of a zero needs its
            // own check.
            EXPECT_EQ(std::signbit(*v), std::signbit(*c.value));
        }
    }
    // The leading number and the whole numbers follow the same rule.
    EXPECT_EQ(leadingNumber("0." + zeros400 + "1mm"), 0.0);
    EXPECT_EQ(leadingNumber("1e-400mm"), 0.0);
    EXPECT_EQ(*toWhole16("0." + zeros400 + "1"), 0);
}

TEST(Numbers, WholeNumbersRoundHalfToEvenAndFit16Bits)
{
    // 2.5 and 3.5 are both halfway, and each goes to its even neighbour, 2 and 4. The range is
    // checked after rounding, which is why 32767.5 fails below although it is less than 32768.
    EXPECT_EQ(*toWhole16("2.5"), 2);
    EXPECT_EQ(*toWhole16("3.5"), 4);
    EXPECT_EQ(*toWhole16("-2.5"), -2);
    EXPECT_EQ(*toWhole16("2.51"), 3);
    EXPECT_EQ(*toWhole16("32767"), 32767);
    EXPECT_EQ(*toWhole16("-32768"), -32768);
    EXPECT_FALSE(toWhole16("32767.5").has_value());  // rounds to 32768
    EXPECT_FALSE(toWhole16("40000").has_value());
    EXPECT_FALSE(toWhole16("two").has_value());
    // 2147483648 is one more than the largest 32-bit value, while its negative is exactly the
    // smallest.
    EXPECT_FALSE(roundToInt32(2147483648.0).has_value());
    EXPECT_EQ(*roundToInt32(-2147483648.0), INT32_MIN);
}

TEST(Numbers, LeadingNumber)
{
    // Leading spaces are skipped and the longest number at the start is taken: "1e" gives 1, as an
    // exponent without digits is not part of it. Text without a number gives 0, so a caller cannot
    // tell it from a real zero.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12}, {"abc", 0}, {"", 0},      {"  7.5mm", 7.5}, {"-3px", -3}, {"3px", 3},  {"+.5x", 0.5},
        {"1e2z", 100}, {"1e", 1},  {"12mm", 12}, {"mm", 0},        {"-", 0},     {"１２", 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
    }
    // Too large a number becomes infinity here, where toSingle gives no value.
    EXPECT_TRUE(std::isinf(leadingNumber(std::string(400, '9'))));
}

// What a box holds as the input method gives it: blanks around the number dropped, full-width
// digits, signs and points read as their ASCII forms; the rest left to the number rules.
TEST(Numbers, TypedNumbersReadBlanksAndFullWidthForms)
{
    struct Case {
        const char* typed;
        const char* text;
        std::optional<float> single;  // the number test's reading; nullopt: not a number
    } cases[] = {
        {"5 ", "5", 5.0f},
        {" \t2.5", "2.5", 2.5f},
        {"\u30003\u3000", "3", 3.0f},  // the ideographic blank
        {"５", "5", 5.0f},
        {"２．５", "2.5", 2.5f},
        {"２。５", "2.5", 2.5f},  // kana mode's point
        {"－３", "-3", -3.0f},
        {"−３", "-3", -3.0f},   // the minus sign
        {"ー２", "-2", -2.0f},  // kana mode's "-"
        {"＋１０", "+10", 10.0f},
        {"ｰ1｡5", "-1.5", -1.5f},  // half-width katakana forms
        {"０１２３４５６７８９", "0123456789", 123456789.0f},
        {"1 2", "1 2", std::nullopt},  // a blank inside stays
        {"５mm", "5mm", std::nullopt},
        {"　", "", std::nullopt},
        {"", "", std::nullopt},
        {"１，５", "1，5", std::nullopt},  // a comma is no point
        {"あ", "あ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typedNumber(c.typed), c.text) << c.typed;
        EXPECT_EQ(toSingle(typedNumber(c.typed)), c.single) << c.typed;
    }
    // The panel's reading: the leading number of what was typed.
    EXPECT_EQ(boxNumber("１２ｍｍ"), 12.0);
    EXPECT_EQ(boxNumber("　－０．２５mm"), -0.25);
    EXPECT_EQ(boxNumber("ｍｍ"), 0.0);
}

TEST(Numbers, GeneralFormatIsPlainDecimalWithSevenDigits)
{
    // Seven digits are the usual limit, not a fixed one: 12345678 keeps all eight, because
    // 12345680 would be a different single.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {55, "55"},
        {91.5f, "91.5"},
        {0.25f, "0.25"},
        {-3.2f, "-3.2"},
        {0, "0"},
        {-0.0f, "0"},
        {10.5f, "10.5"},
        {0.1f, "0.1"},
        {1234567, "1234567"},
        {12345678, "12345678"},
        {0.0001f, "0.0001"},
        {5159.7f, "5159.7"},
        {56.7f * 3, "170.1"},
        {1e-7f, "0.0000001"},
        {3e20f, "300000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmtGeneral(c.value), c.text) << c.value;
    }
}

TEST(Numbers, GeneralFormatReadsBackToTheSameSingle)
{
    const float denormMin = std::numeric_limits<float>::denorm_min();
    struct Case {
        float value;
        const char* text;  // nullptr: only the round trip is checked
    } cases[] = {
        {FLT_MAX, "340282350000000000000000000000000000000"},
        {-FLT_MAX, "-340282350000000000000000000000000000000"},
        {denormMin, "0.000000000000000000000000000000000000000000001401298"},
        {FLT_MIN, "0.000000000000000000000000000000000000011754944"},
        {-0.0f, "0"},
        {1e-7f, "0.0000001"},
        {16777216.0f, "16777216"},
        {16777218.0f, "16777218"},
        {0.1f, "0.1"},
        {123456.7f, "123456.7"},
        {1.0000001f, "1.0000001"},
        {12.3456789f, nullptr},
        {-0.000123456f, nullptr},
        {1.f / 3, nullptr},
        {3.4e38f, nullptr},
        {1e-30f, nullptr},
        {std::nextafter(FLT_MIN, 0.0f), nullptr},
        {std::nextafter(FLT_MAX, 0.0f), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = fmtGeneral(c.value);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        // toSingle reads exponents as well, so the round trip alone would not notice one in the
        // output.
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        auto back = toSingle(text);
        ASSERT_TRUE(back.has_value()) << text;
        // -0.0 is written as "0" and reads back positive; the two compare equal, so losing that
        // sign is accepted.
        EXPECT_EQ(*back, c.value) << text;
    }
}
