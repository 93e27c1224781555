// Barcodes as a barcode item prints them: the check digits worked out by hand, the width of the
// standard JAN module, the digits under the bars, and every refusal in its Japanese words.

#include "core/symbols/barcode.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;

namespace {

constexpr int Jan13 = 0, Jan8 = 1, Nw7 = 2, Code39 = 3, Itf = 4;
constexpr float Mm = TwipPerMm;

std::vector<std::string> textsOf(const SymbolGeometry& g)
{
    std::vector<std::string> t;
    for (const auto& s : g.texts) {
        t.push_back(s.text);
    }
    return t;
}

// The check digit by the rule: from the last digit leftwards the weights are 3, 1, 3, 1...,
// and the check digit makes the sum up to the next multiple of ten.
struct CheckCase {
    const char* number;
    int check;
};
constexpr CheckCase Checks[] = {
    // 4+27+0+3+2+9+4+15+6+21+8+27 = 126, 130 - 126 = 4
    {"490123456789", 4},
    // 4+15+6+27+9+15+1+3+1+18+1+21 = 121, 130 - 121 = 9
    {"456995111617", 9},
    // 0 x 12 = 0: already a multiple of ten
    {"000000000000", 0},
    // 21+6+15+4+9+2+3 = 60 (JAN8: the weights start at 3 from the right as well)
    {"1234567", 0},
    // 12+9+0+1+6+3+12 = 43, 50 - 43 = 7
    {"4901234", 7},
    {"49O1234", -1},
    {"", 0},
};

TEST(JanCheckDigit, WorkedValues)
{
    for (const auto& c : Checks) {
        EXPECT_EQ(janCheckDigit(c.number), c.check) << c.number;
    }
}

TEST(Barcode, Jan13AtItsStandardModule)
{
    const float height = 20 * Mm;
    const SymbolResult r = encodeBarcode(Jan13, "490123456789", 0, true, height);
    ASSERT_TRUE(r) << r.reason;
    const SymbolGeometry& g = *r.geometry;
    // 11 + 95 + 7 modules of 0.33 mm.
    EXPECT_NEAR(g.width, 37.29f * Mm, 0.01f);
    EXPECT_FLOAT_EQ(g.height, height);
    ASSERT_EQ(g.bars.size(), 30u);
    EXPECT_NEAR(g.bars.front().left, 11 * 0.33f * Mm, 0.01f);
    EXPECT_NEAR(g.bars.back().right(), (11 + 95) * 0.33f * Mm, 0.01f);
    // The check digit is added, and the digits stand under the bars in three groups.
    EXPECT_EQ(textsOf(g), (std::vector<std::string>{"4", "901234", "567894"}));
    // Each group of six takes the room between its guard bars: modules 14 to 56 and 61 to 103.
    EXPECT_NEAR(g.texts[1].box.left, 14 * 0.33f * Mm, 0.01f);
    EXPECT_NEAR(g.texts[1].box.right(), 56 * 0.33f * Mm, 0.01f);
    EXPECT_NEAR(g.texts[2].box.left, 61 * 0.33f * Mm, 0.01f);
    EXPECT_NEAR(g.texts[2].box.right(), 103 * 0.33f * Mm, 0.01f);
    const float barHeight = height - 10 * 0.33f * Mm;
    for (const auto& t : g.texts) {
        EXPECT_NEAR(t.box.top, barHeight, 0.01f);
        EXPECT_NEAR(t.box.bottom(), height, 0.01f);
        EXPECT_NEAR(t.points, 10 * 0.33f * Mm / 20, 0.01f);
        EXPECT_GE(t.box.left, 0);
        EXPECT_LE(t.box.right(), g.width);
    }
    // The guard bars (two at each end and two in the middle) reach down between the digits.
    int guards = 0;
    for (const auto& b : g.bars) {
        EXPECT_EQ(b.top, 0);
        if (b.height > barHeight + 0.01f) {
            ++guards;
        } else {
            EXPECT_NEAR(b.height, barHeight, 0.01f);
        }
    }
    EXPECT_EQ(guards, 6);

    // Thirteen digits with the right check digit give the same symbol.
    const SymbolResult checked = encodeBarcode(Jan13, "4901234567894", 13, true, height);
    ASSERT_TRUE(checked) << checked.reason;
    EXPECT_EQ(checked.geometry->bars, g.bars);
    EXPECT_EQ(textsOf(*checked.geometry), textsOf(g));
}

TEST(Barcode, WithoutDigitsEveryBarIsFullHeight)
{
    const SymbolResult r = encodeBarcode(Jan13, "490123456789", 0, false, 15 * Mm);
    ASSERT_TRUE(r) << r.reason;
    EXPECT_TRUE(r.geometry->texts.empty());
    for (const auto& b : r.geometry->bars) {
        EXPECT_FLOAT_EQ(b.height, 15 * Mm);
    }
}

TEST(Barcode, Jan8)
{
    const SymbolResult r = encodeBarcode(Jan8, "1234567", 7, true, 15 * Mm);
    ASSERT_TRUE(r) << r.reason;
    EXPECT_NEAR(r.geometry->width, 26.73f * Mm, 0.01f);  // 7 + 67 + 7 modules
    EXPECT_EQ(textsOf(*r.geometry), (std::vector<std::string>{"1234", "5670"}));
    const SymbolResult checked = encodeBarcode(Jan8, "49012347", 8, true, 15 * Mm);
    ASSERT_TRUE(checked) << checked.reason;
    EXPECT_EQ(textsOf(*checked.geometry), (std::vector<std::string>{"4901", "2347"}));
}

TEST(Barcode, StartAndStopCharacters)
{
    // NW7 without its start and stop characters gets A at both ends; with them it keeps its own.
    struct Case {
        int kind;
        const char* value;
        const char* printed;
    };
    const Case cases[] = {
        {Nw7, "123456", "A123456A"},
        {Nw7, "B12-34C", "B12-34C"},
        {Code39, "POMELDA-21", "*POMELDA-21*"},
        {Code39, "*POMELDA-21*", "*POMELDA-21*"},
        {Itf, "12345678", "12345678"},
    };
    for (const auto& c : cases) {
        const SymbolResult r = encodeBarcode(c.kind, c.value, 0, true, 15 * Mm);
        ASSERT_TRUE(r) << c.value << ": " << r.reason;
        EXPECT_EQ(textsOf(*r.geometry), std::vector<std::string>{c.printed}) << c.value;
        // Ten narrow bars of quiet zone on each side.
        EXPECT_NEAR(r.geometry->bars.front().left, 10 * 0.25f * Mm, 0.01f) << c.value;
    }
    // The asterisks a CODE39 value may carry are its start and stop: the same symbol.
    EXPECT_EQ(encodeBarcode(Code39, "*AB*", 0, false, 15 * Mm).geometry->bars,
              encodeBarcode(Code39, "AB", 0, false, 15 * Mm).geometry->bars);
}

struct Refusal {
    int kind;
    std::string value;
    int digits;
    const char* reason;
};

TEST(Barcode, ValuesAKindCannotEncodeAreRefusedWithWhy)
{
    const Refusal cases[] = {
        {Jan13, "49012345678", 0, "JAN13 は数字12桁か13桁です"},
        {Jan13, "49012345678901", 0, "JAN13 は数字12桁か13桁です"},
        {Jan13, "49012345678A", 0, "JAN13 は数字12桁か13桁です"},
        {Jan13, "４９０１２３４５６７８９", 0, "JAN13 は数字12桁か13桁です"},
        {Jan13, "4901234567890", 0, "JAN13 のチェックデジットが違います（13桁目は 4 です）"},
        {Jan8, "123456", 0, "JAN8 は数字7桁か8桁です"},
        {Jan8, "12345678", 0, "JAN8 のチェックデジットが違います（8桁目は 0 です）"},
        {Nw7, "A123", 0, "NW7 のスタート・ストップ文字（A～D）は始めと終わりの両方に置きます"},
        {Nw7, "AB", 0, "NW7 のスタート・ストップ文字（A～D）は始めと終わりの両方に置きます"},
        {Nw7, "12*34", 0, "NW7 に使えるのは数字と - $ : / . + です（始めと終わりには A～D も置けます）"},
        {Nw7, "A12B34A", 0, "NW7 に使えるのは数字と - $ : / . + です（始めと終わりには A～D も置けます）"},
        {Code39, "abc", 0, "CODE39 に使えるのは英大文字、数字、空白と - . $ / + % です"},
        {Code39, "A*B", 0, "CODE39 に使えるのは英大文字、数字、空白と - . $ / + % です"},
        {Code39, "**", 0, "バーコードの値が空です"},
        {Code39, std::string(100, 'A'), 0, "値が長すぎて CODE39 のバーコードにできません"},
        {Itf, "12345", 0, "ITF は偶数桁の数字です"},
        {Itf, "12a4", 0, "ITF は偶数桁の数字です"},
        {Itf, "", 0, "バーコードの値が空です"},
        {5, "490123456789", 0, "バーコードの種別が分かりません"},
        {-1, "490123456789", 0, "バーコードの種別が分かりません"},
        // 桁数 counts the value as the table gives it: a number that lost its leading zero.
        {Jan13, "490123456789", 13, "値は12桁ですが、桁数は13です"},
        {Itf, "0123", 6, "値は4桁ですが、桁数は6です"},
        {Code39, "*AB*", 2, "値は4桁ですが、桁数は2です"},
    };
    for (const auto& c : cases) {
        const SymbolResult r = encodeBarcode(c.kind, c.value, c.digits, true, 20 * Mm);
        EXPECT_FALSE(r) << c.value;
        EXPECT_EQ(r.reason, c.reason) << c.value;
    }
    // 0 or less checks no count.
    EXPECT_TRUE(encodeBarcode(Itf, "0123", 0, true, 20 * Mm));
    EXPECT_TRUE(encodeBarcode(Itf, "0123", -1, true, 20 * Mm));
    EXPECT_TRUE(encodeBarcode(Itf, "0123", 4, true, 20 * Mm));
}

TEST(Barcode, TooLowForItsBars)
{
    // The bars need 5 mm; the digits under them take 10 modules of a JAN (3.3 mm) and 8 + 1 of
    // the others (2.25 mm).
    const Refusal cases[] = {
        {Jan13, "490123456789", 1, "バーコードの高さが足りません: 8.3 mm 以上にしてください"},
        {Jan13, "490123456789", 0, "バーコードの高さが足りません: 5.0 mm 以上にしてください"},
        {Code39, "AB", 1, "バーコードの高さが足りません: 7.3 mm 以上にしてください"},
    };
    for (const auto& c : cases) {
        const bool hri = c.digits == 1;
        const float least = hri ? (c.kind == Jan13 ? 8.3f : 7.25f) : 5.0f;
        const SymbolResult low = encodeBarcode(c.kind, c.value, 0, hri, (least - 0.05f) * Mm);
        EXPECT_EQ(low.reason, c.reason);
        EXPECT_TRUE(encodeBarcode(c.kind, c.value, 0, hri, (least + 0.01f) * Mm)) << c.reason;
    }
    EXPECT_FALSE(encodeBarcode(Jan13, "490123456789", 0, false, 0));
    EXPECT_FALSE(encodeBarcode(Jan13, "490123456789", 0, false, -100));
}

}  // namespace
