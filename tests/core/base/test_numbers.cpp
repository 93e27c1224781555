#include "core/base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pomelda;

TEST(Numbers, NumberTest)
{
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {"10.5", true}, {"-3", true},  {"+2", true},   {"1.", true},    {".5", true},   {"1e3", true},
        {"-2.5E-2", true}, {"", false}, {" 1", false},  {"1 ", false},   {"1,5", false}, {"abc", false},
        {"12abc", false},  {".", false}, {"-", false},  {"1e", false},   {"e3", false},  {"0x10", false},
        {"inf", false},    {"nan", false}, {"１", false}, {"1.2.3", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNumber(c.text), c.number) << c.text;
    }
}

TEST(Numbers, SingleRejectsWhatDoesNotFit)
{
    EXPECT_FLOAT_EQ(*toSingle("91.5"), 91.5f);
    EXPECT_FALSE(toSingle("1e39").has_value());
    EXPECT_FALSE(toSingle("-1e400").has_value());
    EXPECT_FALSE(toSingle(std::string(400, '9')).has_value());
    EXPECT_FLOAT_EQ(*toSingle("1e-400"), 0.0f);  // underflow is just zero
}

TEST(Numbers, WholeNumbersRoundHalfToEvenAndFit16Bits)
{
    EXPECT_EQ(*toWhole16("2.5"), 2);
    EXPECT_EQ(*toWhole16("3.5"), 4);
    EXPECT_EQ(*toWhole16("-2.5"), -2);
    EXPECT_EQ(*toWhole16("2.51"), 3);
    EXPECT_EQ(*toWhole16("32767"), 32767);
    EXPECT_EQ(*toWhole16("-32768"), -32768);
    EXPECT_FALSE(toWhole16("32767.5").has_value());  // rounds to 32768
    EXPECT_FALSE(toWhole16("40000").has_value());
    EXPECT_FALSE(toWhole16("two").has_value());
    EXPECT_FALSE(roundToInt32(2147483648.0).has_value());
    EXPECT_EQ(*roundToInt32(-2147483648.0), INT32_MIN);
}

TEST(Numbers, LeadingNumber)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12}, {"abc", 0}, {"", 0}, {"  7.5mm", 7.5}, {"-3px", -3}, {"3px", 3},
        {"+.5x", 0.5}, {"1e2z", 100}, {"1e", 1}, {"12mm", 12}, {"mm", 0}, {"-", 0}, {"１２", 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
    }
    EXPECT_TRUE(std::isinf(leadingNumber(std::string(400, '9'))));
}

TEST(Numbers, GeneralFormatIsPlainDecimalWithSevenDigits)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {55, "55"},           {91.5f, "91.5"},       {0.25f, "0.25"},      {-3.2f, "-3.2"},
        {0, "0"},             {-0.0f, "0"},          {10.5f, "10.5"},      {0.1f, "0.1"},
        {1234567, "1234567"}, {12345678, "12345680"}, {0.0001f, "0.0001"}, {5159.7f, "5159.7"},
        {56.7f * 3, "170.1"}, {1e-7f, "0.0000001"},  {3e20f, "300000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmtGeneral(c.value), c.text) << c.value;
    }
}

TEST(Numbers, GeneralFormatReadsBackToTheSameSingle)
{
    for (float v : {12.3456789f, -0.000123456f, 102.f, 1.f / 3, 5159.7f, 3.4e38f, 1e-30f}) {
        auto back = toSingle(fmtGeneral(v));
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_FLOAT_EQ(*back, v);
    }
}
